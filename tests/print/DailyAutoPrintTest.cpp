#include "print/DailyAutoPrint.h"
#include "core/StatusLine.h"
#include "support/ManualClock.h"
#include "support/QtPrinters.h"
#include "support/TempProgramFolder.h"

#include <QDir>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

const QDate Today(2024, 12, 3);
const QString MarkFile = QStringLiteral("quenovarsAutoPrint.ini");

// The daily auto-print of one run of the program on a folder, counting its
// prints and showing its mark as the settings dialog would. Several runs may
// follow one another on the same folder, as after a restart.
struct ProgramRun
{
    ProgramRun(const TempProgramFolder &folder, ManualClock &runClock) : clock(runClock)
    {
        autoPrint =
            std::make_unique<DailyAutoPrint>(clock, statusLine, folder.paths().autoPrintMarkPath());
        autoPrint->setPrint([this] { ++prints; });
        QObject::connect(autoPrint.get(), &DailyAutoPrint::markChanged,
                         [this](bool armed) { shownArmed = armed; });
        autoPrint->load();
    }

    // The end of a measuring cycle at `at`.
    bool endOfCycleAt(const QDateTime &at)
    {
        clock.set(at);
        return autoPrint->check(set, at.toString(QStringLiteral("hh:mm")));
    }

    ManualClock &clock;
    StatusLine statusLine;
    QString set = QStringLiteral("23:55");
    std::unique_ptr<DailyAutoPrint> autoPrint;
    int prints = 0;
    bool shownArmed = true;
};

TEST(DailyAutoPrintTest, PrintsOnceTheSetTimeIsReachedAndTheMarkIsArmed)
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
        QTime at;
        bool prints;
        bool markedBefore; // the mark file holds it back from the start
        bool ranAhead;     // the mark file names a day still to come
    };
    const Case cases[] = {
        {"first cycle after the set minute", "23:55", none, QTime(23, 55, 40), true, false, false},
        {"a cycle before it", "23:55", none, QTime(23, 54, 59), false, false, false},
        {"last minute of the day", "23:59", none, QTime(23, 59, 30), true, false, false},
        {"midnight", "00:00", none, QTime(0, 0, 5), true, false, false},
        {"hours after the set time", "12:00", none, QTime(14, 0), true, false, false},
        {"already printed today", "23:55", fileToday, QTime(23, 58), false, true, false},
        {"printed yesterday", "23:55", fileYesterday, QTime(23, 56), true, false, false},
        {"printed yesterday, too early today", "23:55", fileYesterday, QTime(10, 0), false, false,
         false},
        // The clock had run ahead when the last one was printed.
        {"printed on a day still to come", "23:55", fileTomorrow, QTime(23, 56), true, false, true},
        {"printed on a day still to come, too early today", "23:55", fileTomorrow, QTime(10, 0),
         false, false, true},
        {"armed by hand", "23:55", fileArmed, QTime(23, 56), true, false, false},
        {"a mark file that is no text", "23:55", fileNotText, QTime(23, 56), true, false, false},
        {"no time set", "", none, QTime(23, 59), false, false, false},
        {"four characters", "6:30", none, QTime(23, 0), false, false, false},
        {"sorts after 23:59", "ab:cd", none, QTime(23, 59), false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempProgramFolder folder;
        ManualClock clock(QDateTime(Today, QTime(0, 0)));
        if (!c.markFile.isEmpty())
            folder.write(MarkFile, c.markFile);
        ProgramRun run(folder, clock);
        run.set = c.set;

        EXPECT_EQ(run.endOfCycleAt(QDateTime(Today, c.at)), c.prints);

        EXPECT_EQ(run.prints, c.prints ? 1 : 0);
        // Printed today in either case, or armed for a later print; the
        // mark shown says the same.
        const bool printedToday = c.prints || c.markedBefore;
        EXPECT_EQ(run.autoPrint->mark().isArmed(), !printedToday);
        EXPECT_EQ(run.shownArmed, !printedToday);
        // A day still to come is forgotten at once, so the next run does not
        // find it again.
        EXPECT_EQ(folder.read(MarkFile),
                  c.prints ? fileToday : (c.ranAhead ? fileArmed : c.markFile));
        // Nothing to report but, on the tooltip only, a clock that had run
        // ahead.
        const PanelStatus shown = run.statusLine.shownStatus();
        const PanelStatus quiet = StatusLine().shownStatus();
        EXPECT_EQ(shown.text, quiet.text);
        EXPECT_EQ(shown.background, quiet.background);
        EXPECT_EQ(shown.toolTip.startsWith(QStringLiteral(
                      "Auto-print: the last one was dated 04.12.2024, a day still to come: "
                      "the clock had run ahead")),
                  c.ranAhead)
            << qPrintable(shown.toolTip);
        if (!c.ranAhead) {
            EXPECT_TRUE(shown.toolTip.isEmpty()) << qPrintable(shown.toolTip);
        }
    }
}

TEST(DailyAutoPrintTest, OncePerDayAndAgainOnceArmedByHand)
{
    TempProgramFolder folder;
    ManualClock clock(QDateTime(Today, QTime(0, 0)));
    ProgramRun run(folder, clock);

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
        run.endOfCycleAt(QDateTime(Today.addDays(step.day), step.at));
        EXPECT_EQ(run.prints, step.printsSoFar)
            << "day " << step.day << " " << qPrintable(step.at.toString());
    }

    // Armed by hand (the operator closed the settings dialog through its
    // frame): the next cycle prints again the same day, once.
    EXPECT_FALSE(run.shownArmed);
    run.autoPrint->arm();
    EXPECT_TRUE(run.shownArmed);
    EXPECT_TRUE(run.autoPrint->mark().isArmed());
    run.endOfCycleAt(QDateTime(Today.addDays(2), QTime(23, 58)));
    EXPECT_EQ(run.prints, 4);
    run.endOfCycleAt(QDateTime(Today.addDays(2), QTime(23, 59)));
    EXPECT_EQ(run.prints, 4);
}

// The end of daylight saving time, or a clock correction, takes the clock
// back through the set time: the day is printed once.
TEST(DailyAutoPrintTest, AClockSetBackThroughTheSetTimePrintsOnce)
{
    TempProgramFolder folder;
    ManualClock clock(QDateTime(Today, QTime(0, 0)));
    ProgramRun run(folder, clock);
    run.set = QStringLiteral("02:30");
    for (const QTime at : {QTime(2, 29), QTime(2, 30), QTime(2, 59), QTime(2, 0), QTime(2, 30),
                           QTime(2, 45), QTime(3, 5)})
        run.endOfCycleAt(QDateTime(Today, at));
    EXPECT_EQ(run.prints, 1);
}

TEST(DailyAutoPrintTest, ARestartTheSameDayDoesNotPrintAgain)
{
    TempProgramFolder folder;
    ManualClock clock(QDateTime(Today, QTime(0, 0)));
    {
        ProgramRun first(folder, clock);
        first.endOfCycleAt(QDateTime(Today, QTime(23, 55, 40)));
        ASSERT_EQ(first.prints, 1);
    }
    EXPECT_EQ(folder.read(MarkFile), QByteArray("\"2024-12-03\"\r\n"));
    // The mark has a file of its own; nothing else is written.
    EXPECT_EQ(folder.entries(), QStringList({MarkFile}));

    // Started again at 23:57 the same day: the mark is shown printed from
    // the start.
    clock.set(QDateTime(Today, QTime(23, 57)));
    ProgramRun second(folder, clock);
    EXPECT_FALSE(second.autoPrint->mark().isArmed());
    EXPECT_FALSE(second.shownArmed);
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
        EXPECT_EQ(second.prints, step.prints)
            << "day " << step.day << " " << qPrintable(step.at.toString());
    }
    EXPECT_EQ(folder.read(MarkFile), QByteArray("\"2024-12-04\"\r\n"));
}

TEST(DailyAutoPrintTest, ArmingByHandHoldsAcrossARestart)
{
    TempProgramFolder folder;
    ManualClock clock(QDateTime(Today, QTime(0, 0)));
    {
        ProgramRun first(folder, clock);
        first.endOfCycleAt(QDateTime(Today, QTime(23, 55, 40)));
        ASSERT_EQ(first.prints, 1);
        first.autoPrint->arm();
        EXPECT_TRUE(first.autoPrint->mark().isArmed());
    }
    EXPECT_EQ(folder.read(MarkFile), QByteArray("\"\"\r\n"));

    ProgramRun second(folder, clock);
    EXPECT_TRUE(second.autoPrint->mark().isArmed());
    second.endOfCycleAt(QDateTime(Today, QTime(23, 57)));
    EXPECT_EQ(second.prints, 1);
    EXPECT_FALSE(second.shownArmed);

    // Armed by hand with no day to forget and no file: nothing is written.
    TempProgramFolder fresh;
    ProgramRun third(fresh, clock);
    third.autoPrint->arm();
    EXPECT_TRUE(fresh.entries().isEmpty());
}

TEST(DailyAutoPrintTest, TheMarkFollowsTheDateForwardAndAClockThatRanAheadBack)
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
        // The day printed is still to come: the clock had run ahead then.
        {"clock set back by days",
         "12:00",
         {{5, QTime(12, 30), 1, false},
          {2, QTime(11, 0), 1, true},
          {2, QTime(12, 30), 2, false},
          {5, QTime(13, 0), 3, false},
          {6, QTime(12, 1), 4, false}}},
    };
    for (const Scenario &scenario : scenarios) {
        SCOPED_TRACE(scenario.name);
        TempProgramFolder folder;
        ManualClock clock(QDateTime(Today, QTime(0, 0)));
        ProgramRun run(folder, clock);
        run.set = scenario.set;
        for (const Step &step : scenario.steps) {
            run.endOfCycleAt(QDateTime(Today.addDays(step.day), step.at));
            EXPECT_EQ(run.prints, step.printsSoFar)
                << "day " << step.day << " " << qPrintable(step.at.toString());
            EXPECT_EQ(run.autoPrint->mark().isArmed(), step.armedAfter)
                << "day " << step.day << " " << qPrintable(step.at.toString());
            EXPECT_EQ(run.shownArmed, step.armedAfter);
        }
    }
}

// A print made while the clock was a month ahead left that day in the file;
// the clock is right again when the program starts.
TEST(DailyAutoPrintTest, ADayPrintedAheadOfTheClockDoesNotHoldBackTheNextPrint)
{
    TempProgramFolder folder;
    folder.write(MarkFile, "\"2025-01-03\"\r\n");
    ManualClock clock(QDateTime(Today, QTime(8, 0)));
    const QString note = QStringLiteral(
        "Auto-print: the last one was dated 03.01.2025, a day still to come: the clock had run "
        "ahead then; printing again at the set time");
    {
        ProgramRun run(folder, clock);
        EXPECT_TRUE(run.autoPrint->mark().isArmed());
        EXPECT_TRUE(run.shownArmed);
        for (const QTime at : {QTime(23, 54), QTime(23, 55, 10), QTime(23, 57), QTime(23, 59)})
            run.endOfCycleAt(QDateTime(Today, at));
        EXPECT_EQ(run.prints, 1);
        EXPECT_FALSE(run.shownArmed);
        EXPECT_EQ(run.statusLine.shownStatus().toolTip, note);
        EXPECT_EQ(folder.read(MarkFile), QByteArray("\"2024-12-03\"\r\n"));
    }

    // Started again the same day: printed already, and nothing to explain.
    ProgramRun again(folder, clock);
    EXPECT_FALSE(again.endOfCycleAt(QDateTime(Today, QTime(23, 59, 30))));
    EXPECT_EQ(again.statusLine.shownStatus().toolTip, QString());
    // Printed again the next day as on any other.
    EXPECT_FALSE(again.endOfCycleAt(QDateTime(Today.addDays(1), QTime(0, 5))));
    EXPECT_TRUE(again.endOfCycleAt(QDateTime(Today.addDays(1), QTime(23, 55))));
    EXPECT_EQ(again.prints, 1);
}

// The note stays through the day it was found, and goes with the next
// regular day.
TEST(DailyAutoPrintTest, TheNoteOnAClockThatRanAheadGoesWithTheNextDay)
{
    TempProgramFolder folder;
    folder.write(MarkFile, "\"2025-01-03\"\r\n");
    ManualClock clock(QDateTime(Today, QTime(8, 0)));
    ProgramRun run(folder, clock);
    ASSERT_TRUE(run.endOfCycleAt(QDateTime(Today, QTime(23, 56))));
    EXPECT_FALSE(run.statusLine.shownStatus().toolTip.isEmpty());
    run.endOfCycleAt(QDateTime(Today.addDays(1), QTime(0, 1)));
    EXPECT_TRUE(run.shownArmed);
    EXPECT_EQ(run.statusLine.shownStatus().toolTip, QString());
}

TEST(DailyAutoPrintTest, AMarkThatCannotBeSavedIsReportedAndStillHoldsToday)
{
    TempProgramFolder folder;
    // A folder where the file should be: no one, root included, can write it.
    ASSERT_TRUE(QDir(folder.path()).mkdir(MarkFile));
    ManualClock clock(QDateTime(Today, QTime(0, 0)));
    ProgramRun run(folder, clock);
    EXPECT_TRUE(run.endOfCycleAt(QDateTime(Today, QTime(23, 56))));
    const PanelStatus shown = run.statusLine.shownStatus();
    EXPECT_EQ(shown.text, QStringLiteral("Auto-print day not saved: a restart may print it again"));
    EXPECT_EQ(shown.background, PanelStatus::PortError);
    EXPECT_TRUE(shown.toolTip.startsWith(QDir::toNativeSeparators(folder.file(MarkFile))))
        << qPrintable(shown.toolTip);
    // In this run the day is printed all the same.
    EXPECT_FALSE(run.endOfCycleAt(QDateTime(Today, QTime(23, 58))));
    EXPECT_EQ(run.prints, 1);
}

} // namespace
