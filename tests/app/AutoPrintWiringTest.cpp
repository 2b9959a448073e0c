#include "PdfPrinterSource.h"
#include "app/frmMain.h"
#include "app/frmSettings.h"
#include "graph/Graf1.h"
#include "panel/Panel1.h"
#include "print/PrintCommands.h"
#include "print/frmAutoPrintGraf1.h"
#include "support/QtPrinters.h"
#include "support/TestContext.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QDate Today(2024, 12, 3);
const QColor White(255, 255, 255);
const QColor Pink(255, 192, 192);
const QString MarkFile = QStringLiteral("quenovarsAutoPrint.ini");

// The whole program, printing into PDF files, with the end of a measuring
// cycle at hand. Several programs may run one after the other on the same
// folder, as after a restart.
struct Program
{
    explicit Program(TestContext &context) : test(context)
    {
        main.load();
        auto printers = std::make_unique<PdfPrinterSource>(out.path(), QStringLiteral("Office"));
        source = printers.get();
        main.printCommands().setPrinterSource(std::move(printers));
    }

    // As saved in the "Basic" dialog.
    void setAutoPrintTime(const QString &hhmm)
    {
        BasicSettings record = main.settings();
        record.VremeAutoPrinta = hhmm;
        main.saveSettings(record);
    }

    void endOfCycleAt(const QDateTime &at)
    {
        test.clock.set(at);
        ReadingScheduler &scheduler = main.scheduler();
        scheduler.setTimerCount(qint16(scheduler.sTime() + 7));
        scheduler.onTick();
        EXPECT_EQ(scheduler.TimerCount(), 0);
    }

    void closeDialogThroughItsFrame()
    {
        main.menuAction(QStringLiteral("mnuPodesavanjaOcitavanje"))->trigger();
        main.existingSettingsDialog()->close();
    }

    TestContext &test;
    QTemporaryDir out;
    frmMain main{test.context};
    PdfPrinterSource *source = nullptr;
};

TEST(AutoPrintTest, PrintsOnceTheSetTimeIsReachedAndTheMarkIsWhite)
{
    // What an earlier run of the program left in the mark file.
    const QByteArray none;
    const QByteArray fileToday = "\"2024-12-03\"\r\n";
    const QByteArray fileYesterday = "\"2024-12-02\"\r\n";
    const QByteArray fileTomorrow = "\"2024-12-04\"\r\n";
    const QByteArray fileArmed = "\"\"\r\n";
    const QByteArray fileNotText("\"2024-12-03\0\"\r\n", 15);
    struct Case
    {
        const char *name;
        QString set;
        QByteArray markFile;
        bool dialogOpenedBefore;
        QTime at;
        bool prints;
        bool markedBefore; // the mark file holds it back from the start
    };
    const Case cases[] = {
        {"first cycle after the set minute", "23:55", none, false, QTime(23, 55, 40), true, false},
        {"a cycle before it", "23:55", none, false, QTime(23, 54, 59), false, false},
        {"last minute of the day", "23:59", none, false, QTime(23, 59, 30), true, false},
        {"midnight", "00:00", none, false, QTime(0, 0, 5), true, false},
        {"dialog open before, still white", "12:00", none, true, QTime(14, 0), true, false},
        {"already printed today", "23:55", fileToday, false, QTime(23, 58), false, true},
        {"printed yesterday", "23:55", fileYesterday, false, QTime(23, 56), true, false},
        {"printed yesterday, too early today", "23:55", fileYesterday, false, QTime(10, 0), false,
         false},
        {"clock set back below the day printed", "23:55", fileTomorrow, false, QTime(23, 56), false,
         true},
        {"armed by hand", "23:55", fileArmed, false, QTime(23, 56), true, false},
        {"a mark file that is no text", "23:55", fileNotText, false, QTime(23, 56), true, false},
        {"no time set", "", none, false, QTime(23, 59), false, false},
        {"four characters", "6:30", none, false, QTime(23, 0), false, false},
        {"sorts after 23:59", "ab:cd", none, false, QTime(23, 59), false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestContext test;
        if (!c.markFile.isEmpty())
            test.folder.write(MarkFile, c.markFile);
        Program p(test);
        p.setAutoPrintTime(c.set);
        if (c.dialogOpenedBefore) {
            p.main.settingsDialog();
            p.main.setEnabled(true);
        }

        p.endOfCycleAt(QDateTime(Today, c.at));

        EXPECT_EQ(p.source->made(), c.prints ? 1 : 0);
        EXPECT_TRUE(p.main.isEnabled());
        // The operator reads the outcome on the panel's status line.
        EXPECT_EQ(
            p.main.panel1().statusText().startsWith(QStringLiteral("Graph printed on Office")),
            c.prints)
            << qPrintable(p.main.panel1().statusText());
        // Printed today in either case, or armed for a later print.
        const bool printedToday = c.prints || c.markedBefore;
        EXPECT_EQ(p.main.autoPrintMark().isArmed(), !printedToday);
        EXPECT_EQ(test.folder.read(MarkFile), c.prints ? fileToday : c.markFile);

        frmSettings *dialog = p.main.existingSettingsDialog();
        if (!c.dialogOpenedBefore && !c.prints) {
            EXPECT_EQ(dialog, nullptr) << "created without need";
            continue;
        }
        ASSERT_NE(dialog, nullptr);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->autoPrintMarkColour(), printedToday ? Pink : White);
    }
}

TEST(AutoPrintTest, OncePerDayAndAgainAfterTheDialogIsClosedThroughItsFrame)
{
    TestContext test;
    Program p(test);
    p.setAutoPrintTime(QStringLiteral("23:55"));

    // During the first print the dialog that goes with it has just been
    // made, hidden, and its load step has disabled the main window.
    int printing = 0;
    bool disabledWhilePrinting = false;
    bool dialogHiddenWhilePrinting = false;
    test.waiter.setDuring([&] {
        if (printing++ > 0)
            return;
        disabledWhilePrinting = !p.main.isEnabled();
        frmSettings *dialog = p.main.existingSettingsDialog();
        dialogHiddenWhilePrinting = dialog && !dialog->isVisible();
    });

    struct Step
    {
        int day;
        QTime at;
        int printsSoFar;
    };
    const Step days[] = {
        {0, QTime(23, 50), 0},     {0, QTime(23, 55, 40), 1}, {0, QTime(23, 58), 1},
        {1, QTime(0, 3), 1},       {1, QTime(23, 54), 1},     {1, QTime(23, 55, 10), 2},
        {1, QTime(23, 59, 30), 2}, {2, QTime(23, 56), 3},
    };
    for (const Step &step : days) {
        p.endOfCycleAt(QDateTime(Today.addDays(step.day), step.at));
        EXPECT_EQ(p.source->made(), step.printsSoFar)
            << "day " << step.day << " " << qPrintable(step.at.toString());
    }
    EXPECT_TRUE(disabledWhilePrinting);
    EXPECT_TRUE(dialogHiddenWhilePrinting);
    EXPECT_TRUE(p.main.isEnabled());
    EXPECT_FALSE(p.main.printPage().isVisible());

    // The operator opens the dialog (pink), closes it through its frame: the
    // next dialog is white and the next cycle prints again the same day.
    p.main.menuAction(QStringLiteral("mnuPodesavanjaOcitavanje"))->trigger();
    EXPECT_EQ(p.main.existingSettingsDialog()->autoPrintMarkColour(), Pink);
    p.main.existingSettingsDialog()->close();
    EXPECT_TRUE(p.main.autoPrintMark().isArmed());
    p.endOfCycleAt(QDateTime(Today.addDays(2), QTime(23, 58)));
    EXPECT_EQ(p.source->made(), 4);
    p.endOfCycleAt(QDateTime(Today.addDays(2), QTime(23, 59)));
    EXPECT_EQ(p.source->made(), 4);
}

TEST(AutoPrintTest, ARestartTheSameDayDoesNotPrintAgain)
{
    TestContext test;
    int printed = 0;
    {
        Program first(test);
        first.setAutoPrintTime(QStringLiteral("23:55"));
        first.endOfCycleAt(QDateTime(Today, QTime(23, 55, 40)));
        printed += first.source->made();
    }
    ASSERT_EQ(printed, 1);
    EXPECT_EQ(test.folder.read(MarkFile), QByteArray("\"2024-12-03\"\r\n"));
    // The settings files keep their own format, the mark has none of them.
    EXPECT_EQ(test.folder.read("quenovars.ini"),
              QByteArray("300,\"23:55\",\"Legend: V01=RED  V02=BLU  V03=YEL  V04=GRN\"\r\n"
                         "\"MyLabel1:\",\"MyLabel2:\",\"MyLabel3:\",\"MyLabel4:\"\r\n"));

    // Started again at 23:57 the same day: the mark is pink from the start.
    Program second(test);
    EXPECT_FALSE(second.main.autoPrintMark().isArmed());
    EXPECT_EQ(second.main.settingsDialog().autoPrintMarkColour(), Pink);
    second.main.existingSettingsDialog()->C_SaveSettings_Click();
    struct Step
    {
        int day;
        QTime at;
        int prints;
    };
    const Step steps[] = {
        {0, QTime(23, 57), 0},     {0, QTime(23, 59, 50), 0}, {1, QTime(0, 10), 0},
        {1, QTime(23, 55, 20), 1}, {1, QTime(23, 58), 1},
    };
    for (const Step &step : steps) {
        second.endOfCycleAt(QDateTime(Today.addDays(step.day), step.at));
        EXPECT_EQ(second.source->made(), step.prints)
            << "day " << step.day << " " << qPrintable(step.at.toString());
    }
    EXPECT_EQ(test.folder.read(MarkFile), QByteArray("\"2024-12-04\"\r\n"));
}

TEST(AutoPrintTest, ClosingTheDialogThroughItsFrameArmsTheMarkAcrossARestart)
{
    TestContext test;
    {
        Program first(test);
        first.setAutoPrintTime(QStringLiteral("23:55"));
        first.endOfCycleAt(QDateTime(Today, QTime(23, 55, 40)));
        ASSERT_EQ(first.source->made(), 1);
        first.closeDialogThroughItsFrame();
        EXPECT_TRUE(first.main.autoPrintMark().isArmed());
    }
    EXPECT_EQ(test.folder.read(MarkFile), QByteArray("\"\"\r\n"));

    Program second(test);
    EXPECT_TRUE(second.main.autoPrintMark().isArmed());
    second.endOfCycleAt(QDateTime(Today, QTime(23, 57)));
    EXPECT_EQ(second.source->made(), 1);
    ASSERT_NE(second.main.existingSettingsDialog(), nullptr);
    EXPECT_EQ(second.main.existingSettingsDialog()->autoPrintMarkColour(), Pink);
}

TEST(AutoPrintTest, TheMarkFollowsTheDateOnlyForward)
{
    struct Step
    {
        int day;
        QTime at;
        int printsSoFar;
        bool armedAfter;
    };
    struct Scenario
    {
        const char *name;
        QString set;
        std::vector<Step> steps;
    };
    const Scenario scenarios[] = {
        {"clock set back across midnight after a print just past it",
         "00:00",
         {{1, QTime(0, 0, 30), 1, false},
          {0, QTime(23, 59, 30), 1, false},
          {1, QTime(0, 10), 1, false},
          {2, QTime(0, 0, 20), 2, false}}},
        {"clock set back to the day printed after midnight armed the mark",
         "23:55",
         {{0, QTime(23, 55, 40), 1, false},
          {1, QTime(0, 1), 1, true},
          {0, QTime(23, 58), 1, false},
          {1, QTime(0, 5), 1, true},
          {1, QTime(23, 56), 2, false}}},
        {"clock set back by days",
         "12:00",
         {{5, QTime(12, 30), 1, false},
          {2, QTime(12, 30), 1, false},
          {5, QTime(13, 0), 1, false},
          {6, QTime(12, 1), 2, false}}},
    };
    for (const Scenario &scenario : scenarios) {
        SCOPED_TRACE(scenario.name);
        TestContext test;
        Program p(test);
        p.setAutoPrintTime(scenario.set);
        for (const Step &step : scenario.steps) {
            p.endOfCycleAt(QDateTime(Today.addDays(step.day), step.at));
            EXPECT_EQ(p.source->made(), step.printsSoFar)
                << "day " << step.day << " " << qPrintable(step.at.toString());
            EXPECT_EQ(p.main.autoPrintMark().isArmed(), step.armedAfter)
                << "day " << step.day << " " << qPrintable(step.at.toString());
            ASSERT_NE(p.main.existingSettingsDialog(), nullptr);
            EXPECT_EQ(p.main.existingSettingsDialog()->autoPrintMarkColour(),
                      step.armedAfter ? White : Pink);
        }
    }
}

TEST(AutoPrintTest, APrintWhileTheOperatorHasTheDialogOpenLeavesTheMainWindowToIt)
{
    TestContext test;
    Program p(test);
    p.setAutoPrintTime(QStringLiteral("23:55"));
    // Opened from the menu, anew: the main window waits for the dialog, and
    // sampling goes on behind it.
    p.main.menuAction(QStringLiteral("mnuPodesavanjaOcitavanje"))->trigger();
    ASSERT_FALSE(p.main.isEnabled());
    EXPECT_TRUE(p.main.scheduler().isRunning());
    p.endOfCycleAt(QDateTime(Today, QTime(23, 55, 40)));
    EXPECT_EQ(p.source->made(), 1);
    EXPECT_FALSE(p.main.isEnabled());
    frmSettings *dialog = p.main.existingSettingsDialog();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->autoPrintMarkColour(), Pink);
    dialog->C_SaveSettings_Click();
    EXPECT_TRUE(p.main.isEnabled());
}

TEST(AutoPrintTest, AFileNameWithMarkupPrintsAsItsCharacters)
{
    TestContext test;
    Program p(test);
    p.setAutoPrintTime(QStringLiteral("23:55"));
    // A day file in a folder whose name reads as an image tag, the image
    // being an endless file.
    const QString folder = test.folder.file(QStringLiteral("<img src=/dev"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString day = QDir(folder).filePath(QStringLiteral("zero>.txt"));
    QFile file(day);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\"23:50\",21.5,22,23,24\r\n\"23:55\",21.75,22,23,25\r\n");
    file.close();
    p.main.graf1().setFileChooser([&](const QString &) { return day; });
    p.main.graf1().viewSaved();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !p.main.graf1().isLoadingSaved(); }, 10000));
    ASSERT_EQ(p.main.graf1().currentFile(), day);

    p.endOfCycleAt(QDateTime(Today, QTime(23, 55, 40)));
    EXPECT_EQ(p.source->made(), 1);
    const QString shown = QStringLiteral(" File:") + day;
    EXPECT_TRUE(shown.contains(QStringLiteral("<img src=/dev/zero>.txt")));
    EXPECT_EQ(p.main.printPage().fileLine(), shown);
    auto *label2 = p.main.printPage().findChild<QLabel *>(QStringLiteral("Label2"));
    ASSERT_NE(label2, nullptr);
    EXPECT_EQ(label2->textFormat(), Qt::PlainText);
    EXPECT_EQ(p.main.printPage().findChild<QLabel *>(QStringLiteral("Label1"))->textFormat(),
              Qt::PlainText);
    // Drawn on screen as well, the label stays those characters.
    EXPECT_FALSE(label2->grab().isNull());
}

} // namespace
