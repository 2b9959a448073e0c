#include "help/ui/frmHelp.h"

#include "help/HelpText.h"
#include "ui/Twips.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

frmHelp::frmHelp(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmHelp"));
    setWindowTitle(QStringLiteral("Help:"));
    setAttribute(Qt::WA_DeleteOnClose);
    // The help window carries no icon of its own: a blank one stands in for
    // the program's.
    QPixmap blank(16, 16);
    blank.fill(Qt::transparent);
    setWindowIcon(QIcon(blank));
    // Shown maximised; this is its size when it is restored.
    resize(Twips::size(13170, 9660, this));
    setWindowState(Qt::WindowMaximized);

    m_Text1 = new QPlainTextEdit(this);
    m_Text1->setObjectName(QStringLiteral("Text1"));
    m_Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab goes on to Close instead of into the text.
    m_Text1->setTabChangesFocus(true);
    // The text box shows line ends as plain line breaks.
    m_Text1->setPlainText(
        QString(HelpText::Text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));

    m_Command1 = new QPushButton(QStringLiteral("Close"), this);
    m_Command1->setObjectName(QStringLiteral("Command1"));
    connect(m_Command1, &QPushButton::clicked, this, &QWidget::close);
    // Esc closes it, as it does every dialog of the program.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_Command1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_Text1);
    layout->addLayout(buttons);
}

QString frmHelp::text() const
{
    return m_Text1->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}
