/*
 * Builds the About dialog from its own copy of the facts. The text sits in a plain-text,
 * selectable, word-wrapped label. "Open data folder" asks the desktop to open the data folder held
 * in that copy. Close is the default button and accepts the dialog. text() reads back what the
 * label shows.
 */
#include "help/ui/frmAbout.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

frmAbout::frmAbout(const AboutFacts &facts, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_facts(facts)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About QuenovarS"));
    setAttribute(Qt::WA_DeleteOnClose);

    m_text = new QLabel(facts.text(), this);
    m_text->setObjectName(QStringLiteral("lblAbout"));
    // Folder names are anyone's: never markup; selectable, to be copied.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_text->setWordWrap(true);

    auto *open = new QPushButton(QStringLiteral("Open data folder"), this);
    open->setObjectName(QStringLiteral("cmdOpenFolder"));
    // Without auto-default, Enter still reaches Close even while the open button has focus.
    open->setAutoDefault(false);
    connect(open, &QPushButton::clicked, this,
            [this] { QDesktopServices::openUrl(QUrl::fromLocalFile(m_facts.dataFolder)); });
    auto *close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("cmdClose"));
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(open);
    buttons->addStretch();
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addLayout(buttons);
    // Keeps long folder paths from wrapping the label into a narrow column.
    setMinimumWidth(480);
}

QString frmAbout::text() const
{
    return m_text->text();
}
