#include "Panel1.h"

#include <QLabel>
#include <QVBoxLayout>

Panel1::Panel1(const AppContext &context, QWidget *parent) : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("Panel1"));
    auto *layout = new QVBoxLayout(this);
    m_lblZaTimer = new QLabel(QStringLiteral("Status:"), this);
    layout->addWidget(m_lblZaTimer);
    for (int k = 0; k < 4; ++k) {
        m_lblNaziv[k] = new QLabel(QStringLiteral("-"), this);
        m_lblNaziv[k]->setObjectName(QStringLiteral("lblNaziv%1").arg(k + 1));
        layout->addWidget(m_lblNaziv[k]);
    }
}

void Panel1::setNaziv(int k, const QString &text) { m_lblNaziv[k - 1]->setText(text); }
QString Panel1::naziv(int k) const { return m_lblNaziv[k - 1]->text(); }
void Panel1::setCounterText(const QString &text) { m_lblZaTimer->setText(text); }
QString Panel1::counterText() const { return m_lblZaTimer->text(); }
void Panel1::load() {}
void Panel1::SendRequest(int) {}
void Panel1::showEditor() {}
