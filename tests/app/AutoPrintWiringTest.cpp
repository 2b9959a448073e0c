#include "app/frmMain.h"
#include "app/frmSettings.h"
#include "graph/ui/Graf1.h"
#include "panel/ui/Panel1.h"
#include "print/DailyAutoPrint.h"
#include "print/PdfPrinterSource.h"
#include "print/ui/PrintCommands.h"
#include "print/ui/frmAutoPrintGraf1.h"
#include "support/FakeBytePort.h"
#include "support/LoggerWindow.h"
#include "support/QtPrinters.h"
#include "support/TestContext.h"

#include <QAction>
#include <QApplication>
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
        logger.load();
        auto printers = std::make_unique<PdfPrinterSource>(out.path(), QStringLiteral("Office"));
        source = printers.get();
        main.printCommands().setPrinterSource(std::move(printers));
    }

    // As saved in the "Basic" dialog.
    void setAutoPrintTime(const QString &hhmm)
    {
        BasicSettings record = main.station().settings();
        record.VremeAutoPrinta = hhmm;
        main.saveSettings(record);
    }

    void endOfCycleAt(const QDateTime &at)
    {
        test.clock.set(at);
        ReadingScheduler &scheduler = main.station().scheduler();
        scheduler.setTimerCount(qint16(scheduler.sTime() + 7));
        scheduler.onTick();
        EXPECT_EQ(scheduler.TimerCount(), 0);
    }

    TestContext &test;
    QTemporaryDir out;
    // A port that opens: the status line is the prints' unless the panel
    // settings break it.
    LoggerWindow logger{test.context, [] { return std::make_unique<FakeBytePort>(); }};
    frmMain &main = logger.main;
    PdfPrinterSource *source = nullptr;
};

// The daily print as the operator meets it: printed from the end of a cycle
// with no menu command able to start meanwhile, the outcome on the status
// line, the mark shown in the settings dialog, the dialog's frame arming it.
TEST(AutoPrintWiringTest, OncePerDayWithTheMainWindowWaitingAndAgainAfterTheFrameCloses)
{
    TestContext test;
    Program p(test);
    p.setAutoPrintTime(QStringLiteral("23:55"));

    int printing = 0;
    bool disabledWhilePrinting = false;
    test.waiter.setDuring([&] {
        if (printing++ > 0)
            return;
        disabledWhilePrinting = !p.main.isEnabled();
    });

    struct Step
    {
        int day;
        QTime at;
        int printsSoFar;
    };
    const Step days[] = {
        {0, QTime(23, 50), 0}, {0, QTime(23, 55, 40), 1}, {0, QTime(23, 58), 1},
        {1, QTime(0, 3), 1},   {1, QTime(23, 55, 10), 2},
    };
    for (const Step &step : days) {
        p.endOfCycleAt(QDateTime(Today.addDays(step.day), step.at));
        EXPECT_EQ(p.source->made(), step.printsSoFar)
            << "day " << step.day << " " << qPrintable(step.at.toString());
    }
    EXPECT_TRUE(disabledWhilePrinting);
    EXPECT_TRUE(p.main.isEnabled());
    EXPECT_FALSE(p.main.printPage().isVisible());
    // The operator reads the outcome on the panel's status line.
    EXPECT_TRUE(p.main.panel1().statusText().startsWith(QStringLiteral("Graph printed on Office")))
        << qPrintable(p.main.panel1().statusText());
    // Printing made no dialog of its own.
    EXPECT_EQ(p.main.settingsDialog(), nullptr);

    // The operator opens the dialog (pink), closes it through its frame: the
    // next dialog is white and the next cycle prints again the same day.
    p.main.menuAction(QStringLiteral("mnuPodesavanjaOcitavanje"))->trigger();
    EXPECT_EQ(p.main.settingsDialog()->autoPrintMarkColour(), Pink);
    p.main.settingsDialog()->close();
    EXPECT_TRUE(p.main.station().autoPrint().mark().isArmed());
    p.main.menuAction(QStringLiteral("mnuPodesavanjaOcitavanje"))->trigger();
    EXPECT_EQ(p.main.settingsDialog()->autoPrintMarkColour(), White);
    p.main.settingsDialog()->C_SaveSettings_Click();
    p.endOfCycleAt(QDateTime(Today.addDays(1), QTime(23, 58)));
    EXPECT_EQ(p.source->made(), 3);
    // The dialog kept for the next use follows the mark.
    EXPECT_EQ(p.main.settingsDialog()->autoPrintMarkColour(), Pink);
    p.endOfCycleAt(QDateTime(Today.addDays(1), QTime(23, 59)));
    EXPECT_EQ(p.source->made(), 3);
}

TEST(AutoPrintWiringTest, ARestartTheSameDayShowsTheDayPrinted)
{
    TestContext test;
    {
        Program first(test);
        first.setAutoPrintTime(QStringLiteral("23:55"));
        first.endOfCycleAt(QDateTime(Today, QTime(23, 55, 40)));
        ASSERT_EQ(first.source->made(), 1);
    }
    EXPECT_EQ(test.folder.read(MarkFile), QByteArray("\"2024-12-03\"\r\n"));
    // The settings files keep their own format, the mark has none of them.
    EXPECT_EQ(test.folder.read("quenovars.ini"),
              QByteArray("300,\"23:55\",\"Legend: V01=RED  V02=BLU  V03=YEL  V04=GRN\"\r\n"
                         "\"MyLabel1:\",\"MyLabel2:\",\"MyLabel3:\",\"MyLabel4:\"\r\n"));

    // Started again at 23:57 the same day: the mark is pink from the start.
    test.clock.set(QDateTime(Today, QTime(23, 57)));
    Program second(test);
    EXPECT_FALSE(second.main.station().autoPrint().mark().isArmed());
    second.main.menuAction(QStringLiteral("mnuPodesavanjaOcitavanje"))->trigger();
    EXPECT_EQ(second.main.settingsDialog()->autoPrintMarkColour(), Pink);
    second.main.settingsDialog()->C_SaveSettings_Click();
    second.endOfCycleAt(QDateTime(Today, QTime(23, 58)));
    EXPECT_EQ(second.source->made(), 0);
    second.endOfCycleAt(QDateTime(Today.addDays(1), QTime(23, 56)));
    EXPECT_EQ(second.source->made(), 1);
}

TEST(AutoPrintWiringTest, APrintWhileTheOperatorHasTheDialogOpenLeavesTheDialogInCharge)
{
    TestContext test;
    Program p(test);
    p.setAutoPrintTime(QStringLiteral("23:55"));
    // Opened from the menu, anew: the main window waits for the dialog, and
    // sampling goes on behind it.
    p.main.menuAction(QStringLiteral("mnuPodesavanjaOcitavanje"))->trigger();
    frmSettings *dialog = p.main.settingsDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(QApplication::activeModalWidget(), dialog);
    EXPECT_TRUE(p.main.station().scheduler().isRunning());
    p.endOfCycleAt(QDateTime(Today, QTime(23, 55, 40)));
    EXPECT_EQ(p.source->made(), 1);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), dialog);
    EXPECT_EQ(dialog->autoPrintMarkColour(), Pink);
    dialog->C_SaveSettings_Click();
    EXPECT_TRUE(p.main.isEnabled());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// A saved day the operator opened stays while readings come, and gives way
// to today when the daily print comes: that print is of today.
TEST(AutoPrintWiringTest, ASavedDayStaysUntilTheDailyPrintOfToday)
{
    TestContext test;
    Program p(test);
    p.setAutoPrintTime(QStringLiteral("23:55"));
    const QString folder = test.folder.file(QStringLiteral("quenovarsLog"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const auto write = [](const QString &path, const QByteArray &lines) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write(lines);
    };
    const QString today = QDir(folder).filePath(QStringLiteral("241203.txt"));
    const QString saved = QDir(folder).filePath(QStringLiteral("241130.txt"));
    write(saved, "\"08:00\",1,2,3,4\r\n");
    write(today, "\"23:40\",21.5,22,23,24\r\n");
    emit p.main.station().link().logWritten(folder, today);
    ASSERT_EQ(p.main.graf1().currentFile(), today);

    p.main.graf1().setFileChooser([&](const QString &) { return saved; });
    p.main.graf1().viewSaved();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !p.main.graf1().isLoadingSaved(); }, 10000));
    write(today, "\"23:45\",21.5,22,23,24\r\n");
    emit p.main.station().link().logWritten(folder, today);
    EXPECT_EQ(p.main.graf1().currentFile(), saved);
    EXPECT_EQ(p.main.printPage().fileLine(), QStringLiteral(" File:") + saved);

    p.endOfCycleAt(QDateTime(Today, QTime(23, 55, 40)));
    EXPECT_EQ(p.source->made(), 1);
    EXPECT_EQ(p.main.printPage().fileLine(), QStringLiteral(" File:") + today);
    EXPECT_EQ(p.main.graf1().currentFile(), today);
    EXPECT_FALSE(p.main.graf1().showsSavedDay());
}

TEST(AutoPrintWiringTest, AFileNameWithMarkupPrintsAsItsCharacters)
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

// A port that cannot be opened ("abc" as COM) stays on the status line when
// the daily print goes out a few seconds after the start: the print's outcome
// stands beside it, and the reason line says both.
TEST(AutoPrintWiringTest, ThePrintsOutcomeStandsBesideABrokenPort)
{
    TestContext test;
    test.folder.write(QStringLiteral("quenovarsPanel1.ini"), "\"abc\",\"9600\",\"\",\"P\"\r\n");
    Program p(test);
    p.setAutoPrintTime(QStringLiteral("23:55"));
    p.endOfCycleAt(QDateTime(Today, QTime(23, 56)));
    ASSERT_EQ(p.source->made(), 1);

    EXPECT_EQ(p.main.panel1().statusText(),
              QStringLiteral("COM Port Error!  |  Graph printed on Office"));
    EXPECT_TRUE(p.main.panel1().reasonText().startsWith(
        QStringLiteral("COM \"abc\" is not a port number.")))
        << qPrintable(p.main.panel1().reasonText());
    EXPECT_TRUE(p.main.panel1().reasonText().endsWith(QStringLiteral("Graph printed on Office")))
        << qPrintable(p.main.panel1().reasonText());
}

// The weekly report goes out with the first daily print of a new week, on the
// same printer, once; setting it up mid-week prints nothing at once.
TEST(AutoPrintWiringTest, AWeeklyReportGoesOutWithTheFirstDailyPrintOfTheWeek)
{
    TestContext test;
    QDir(test.folder.file(QStringLiteral("quenovarsLog"))).mkpath(QStringLiteral("."));
    test.folder.write(QStringLiteral("quenovarsLog/241204.txt"),
                      "\"10:00\",4.5,21,,\r\n\"10:05\",9.25,21.5,,\r\n");
    test.folder.write(QStringLiteral("quenovarsReport.ini"), "[Report]\nperiod=week\n");
    Program p(test);
    p.setAutoPrintTime(QStringLiteral("23:55"));

    // Tuesday 3 December: the graph only.
    p.endOfCycleAt(QDateTime(Today, QTime(23, 56)));
    EXPECT_EQ(p.source->made(), 1);
    // Monday 9 December: the graph, then the report of 2 to 8 December.
    p.endOfCycleAt(QDateTime(QDate(2024, 12, 9), QTime(23, 56)));
    ASSERT_EQ(p.source->made(), 3);
    EXPECT_TRUE(p.main.panel1().statusText().startsWith(QStringLiteral("Report printed on Office")))
        << qPrintable(p.main.panel1().statusText());
    EXPECT_EQ(test.folder.read("quenovarsReportDone.ini"),
              QByteArray("[Report]\nlast=2024-12-08\n"));
    // Tuesday: the graph only again.
    p.endOfCycleAt(QDateTime(QDate(2024, 12, 10), QTime(23, 56)));
    EXPECT_EQ(p.source->made(), 4);
}
