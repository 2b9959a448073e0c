/*
 * Builds the graph window as a vertical layout holding the legend text box, and keeps the log
 * folder and current file path exactly as they are given.
 */
#include "Graf1.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

// `m_context` is held by reference, so the context passed in must outlive this widget.
Graf1::Graf1(const AppContext &context, QWidget *parent) : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("Graf1"));
    setWindowTitle(QStringLiteral("Graf1"));
    auto *layout = new QVBoxLayout(this);
    m_txtLegendaGraf = new QPlainTextEdit(this);
    m_txtLegendaGraf->setObjectName(QStringLiteral("txtLegendaGraf"));
    layout->addWidget(m_txtLegendaGraf);
}

void Graf1::setLegend(const QString &text) { m_txtLegendaGraf->setPlainText(text); }
QString Graf1::legend() const { return m_txtLegendaGraf->toPlainText(); }
void Graf1::viewSaved() {}
void Graf1::setLogFolder(const QString &folder) { m_logFolder = folder; }
void Graf1::setCurrentFile(const QString &path) { m_currentFile = path; }
void Graf1::refreshCurrentFile() {}
