/*
 * Checks the fixed help text line by line: CRLF endings, 61 lines, two lines holding only U+0001,
 * wording for this system, and none for another. It also checks that frmHelp opens maximized
 * without minimize or maximize buttons and shows that text. An edit made in one window must be
 * gone once the window is closed and deleted, and a new window starts from the pristine text.
 */
#include "help/ui/frmHelp.h"
#include "help/HelpText.h"
#include "support/QtPrinters.h"

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

TEST(HelpTextTest, EveryLineEndsWithCrLf)
{
    const QString &text = HelpText::Text;
    ASSERT_TRUE(text.endsWith(QStringLiteral("\r\n")));
    // Dropping the final CRLF keeps split from adding an empty last line.
    const QStringList lines = text.chopped(2).split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines.size(), 61);
    for (const QString &line : lines)
        EXPECT_FALSE(line.contains(QLatin1Char('\r')) || line.contains(QLatin1Char('\n')));
    // Lines with only the U+0001 control character, after the Panel1 steps
    // and after the first readings.
    EXPECT_EQ(lines[14], QString(QChar(1)));
    EXPECT_EQ(lines[47], QString(QChar(1)));
    // Two in total, so these two lines hold the only U+0001 characters.
    EXPECT_EQ(text.count(QChar(1)), 2);
    EXPECT_EQ(lines[13], QStringLiteral(" Close the view by clicking Save-Close"));
    EXPECT_EQ(lines[34], QStringLiteral(" - Select the \"Page\" tab in the properties of the "
                                        "chosen printer; the choice is kept"));
    EXPECT_EQ(text.count(QStringLiteral("??")), 2);
    EXPECT_TRUE(lines.last().startsWith(QStringLiteral("More info at: man quenovars.")));
    // Steps as they are done here, none from another system.
    for (const char *here : {"dialout", "quenovars --autostart on", "~/.local/share/quenovars/",
                             "Graph/View saved", "Graph/Print Graph", "Save-Close button",
                             "Save - Close", "with the same reading", "Back to today"})
        EXPECT_TRUE(text.contains(QLatin1String(here))) << here;
    for (const char *elsewhere :
         {"Windows", "Device Manager", "Control Panel", "start/All Programs", "green button",
          "red square", "source folder", "EXIT", "Exit button", "second reading",
          "at the next reading"})
        EXPECT_FALSE(text.contains(QLatin1String(elsewhere))) << elsewhere;
}

TEST(frmHelpTest, EditsAreNotKeptOnceTheWindowIsClosed)
{
    QPointer<frmHelp> first = new frmHelp();
    first->show();
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(first->isWindow());
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Help:"));
    EXPECT_TRUE(first->windowState() & Qt::WindowMaximized);
    EXPECT_FALSE(first->windowFlags() &
                 (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(first->text(), HelpText::Text);

    first->Text1().appendPlainText(QStringLiteral("an operator's note"));
    EXPECT_NE(first->text(), HelpText::Text);
    first->Command1().click();
    // Runs the pending deferred deletions so the closed window is actually destroyed before the
    // check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());

    const frmHelp next;
    EXPECT_EQ(next.text(), HelpText::Text);
    // Comparing the UTF-8 bytes also catches differences that compare equal only as QString.
    EXPECT_EQ(next.text().toUtf8(), HelpText::Text.toUtf8());
}

} // namespace
