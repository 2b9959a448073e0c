/*
 * Tests the three parts of the daily auto-print check on their own. timeReached compares the set
 * time with the clock as hh:mm text. AutoPrintMark holds either armed or the day printed, and
 * follow() moves it along as the clock advances or goes back. AutoPrintMarkFile saves that mark as
 * one quoted line and reads it back, falling back to armed on anything it cannot read.
 */
#include "print/AutoPrintCheck.h"
#include "print/AutoPrintMark.h"
#include "print/AutoPrintMarkFile.h"
#include "support/QtPrinters.h"
#include "support/TempProgramFolder.h"

#include <QDir>
#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(AutoPrintCheckTest, SetTimeReached)
{
    struct Case
    {
        QString set;
        QString now;
        bool reached;
    };
    // Set and now compare as text. "ab:cd", "23:5a" and "24:00" sort after "23:59" and are never
    // reached, while "0:00 " sorts before it and is. "06:30:" is refused although it sorts before
    // "23:00".
    const Case cases[] = {
        {"23:55", "23:55", true},  {"23:55", "23:54", false},  {"23:55", "23:59", true},
        {"00:00", "00:00", true},  {"09:00", "10:30", true},   {"", "12:00", false},
        {"6:30", "23:00", false},  {"06:30:", "23:00", false}, {"ab:cd", "23:59", false},
        {"24:00", "23:59", false}, {"23:5a", "23:59", false},  {"0:00 ", "23:59", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AutoPrintCheck::timeReached(c.set, c.now), c.reached)
            << qPrintable(c.set) << " at " << qPrintable(c.now);
}

TEST(AutoPrintCheckTest, MarkIsArmedAgainOnALaterDayOnly)
{
    const QDate day(2024, 12, 3);
    AutoPrintMark mark;
    EXPECT_TRUE(mark.isArmed());
    // follow() returns whether the clock ran ahead of the print; a fresh mark has no print to run
    // ahead of.
    EXPECT_FALSE(mark.follow(QDateTime(day, QTime(12, 0))));

    mark.setPrinted(QDateTime(day, QTime(0, 0, 30)));
    EXPECT_FALSE(mark.isArmed());
    EXPECT_FALSE(mark.follow(QDateTime(day, QTime(23, 0))));
    EXPECT_FALSE(mark.isArmed());

    // A later date arms the mark, and follow() still reports no run-ahead.
    EXPECT_FALSE(mark.follow(QDateTime(day.addDays(1), QTime(0, 1))));
    EXPECT_TRUE(mark.isArmed());
    // A clock set back across midnight is no new day: the day printed stays
    // printed. (This used to arm the mark, so a day could print twice.)
    mark.setPrinted(QDateTime(day, QTime(0, 0, 30)));
    // This is only 1 min 30 s before the print time, so it counts as no run-ahead and the day
    // stays printed.
    EXPECT_FALSE(mark.follow(QDateTime(day.addDays(-1), QTime(23, 59))));
    EXPECT_FALSE(mark.isArmed());
}

TEST(AutoPrintCheckTest, MarkFollowsTheClockFromThePrint)
{
    const QDate printed(2024, 12, 3);
    // Times the clock shows one after the other, and the mark after each.
    struct Step
    {
        int day; // from the day printed
        QTime at;
        bool ranAhead;
        bool armed;
        bool dayKept;
    };
    struct Scenario
    {
        const char *name;
        QTime printedAt; // null: only the day is known, as from the file
        std::vector<Step> steps;
    };
    // With a print time known, a set-back of 12 h 1 min before it drops the day and arms the mark,
    // while 11 h 59 min keeps it. A mark armed by a later date still keeps the day and turns back
    // to printed when the clock returns to it. With only the day known, even 23:59 on the day
    // before counts as running ahead.
    const Scenario scenarios[] = {
        {"printed at 00:30 in this run",
         QTime(0, 30),
         {{0, QTime(23, 0), false, false, true},
          {-1, QTime(12, 31), false, false, true}, // set back 11 h 59 min
          {1, QTime(0, 0), false, true, true},
          {2, QTime(9, 0), false, true, true},
          {0, QTime(10, 0), false, false, true},
          {-1, QTime(12, 29), true, true, false}, // 12 h 1 min before the print
          {-30, QTime(12, 0), false, true, false},
          {0, QTime(12, 0), false, true, false}}},
        {"a month ahead in this run",
         QTime(9, 0),
         {{-30, QTime(9, 5), true, true, false}, {-30, QTime(9, 6), false, true, false}}},
        {"only the day known",
         QTime(),
         {{0, QTime(0, 0), false, false, true},
          {1, QTime(8, 0), false, true, true},
          {0, QTime(23, 59), false, false, true},
          {-1, QTime(23, 59), true, true, false},
          {0, QTime(12, 0), false, true, false}}},
    };
    for (const Scenario &scenario : scenarios) {
        SCOPED_TRACE(scenario.name);
        AutoPrintMark mark;
        // A null time uses the date-only setPrinted, the form a mark read from the file has.
        if (scenario.printedAt.isValid())
            mark.setPrinted(QDateTime(printed, scenario.printedAt));
        else
            mark.setPrinted(printed);
        for (const Step &step : scenario.steps) {
            const QDateTime now(printed.addDays(step.day), step.at);
            // ranAhead is true only on the step that drops the day; once the day is gone, later
            // steps report none, as the second month-ahead step shows.
            EXPECT_EQ(mark.follow(now), step.ranAhead) << qPrintable(now.toString());
            EXPECT_EQ(mark.isArmed(), step.armed) << qPrintable(now.toString());
            EXPECT_EQ(mark.printedOn(), step.dayKept ? printed : QDate())
                << qPrintable(now.toString());
        }
    }

    // Armed by hand it forgets the day, so no date holds it back.
    AutoPrintMark mark;
    mark.setPrinted(printed);
    // arm() drops the day, so printedOn() is invalid and no earlier date can count as a run-ahead.
    mark.arm();
    EXPECT_TRUE(mark.isArmed());
    EXPECT_FALSE(mark.printedOn().isValid());
    EXPECT_FALSE(mark.follow(QDateTime(printed, QTime(12, 0))));
    EXPECT_FALSE(mark.follow(QDateTime(printed.addDays(-1), QTime(12, 0))));
    EXPECT_TRUE(mark.isArmed());
}

TEST(AutoPrintCheckTest, MarkFileHoldsTheDayPrinted)
{
    TempProgramFolder folder;
    const QString path = folder.paths().autoPrintMarkPath();
    // The mark file sits in the program folder under a fixed name.
    EXPECT_EQ(path, folder.file(QStringLiteral("quenovarsAutoPrint.ini")));

    // No file: armed.
    EXPECT_TRUE(AutoPrintMarkFile::load(path).isArmed());

    AutoPrintMark printed;
    printed.setPrinted(QDate(2024, 12, 3));
    ASSERT_TRUE(AutoPrintMarkFile::save(path, printed).ok);
    // A printed day is saved as an ISO date in double quotes with a CRLF line end; an armed mark
    // saves empty quotes the same way.
    EXPECT_EQ(folder.read(QStringLiteral("quenovarsAutoPrint.ini")),
              QByteArray("\"2024-12-03\"\r\n"));
    const AutoPrintMark back = AutoPrintMarkFile::load(path);
    EXPECT_FALSE(back.isArmed());
    EXPECT_EQ(back.printedOn(), QDate(2024, 12, 3));

    AutoPrintMark armed = printed;
    armed.arm();
    ASSERT_TRUE(AutoPrintMarkFile::save(path, armed).ok);
    EXPECT_EQ(folder.read(QStringLiteral("quenovarsAutoPrint.ini")), QByteArray("\"\"\r\n"));
    EXPECT_TRUE(AutoPrintMarkFile::load(path).isArmed());

    // Whatever else the file holds, the mark is armed: a print too many is
    // better than none.
    struct Case
    {
        const char *name;
        QByteArray file;
        QDate printedOn; // null: armed
    };
    // Quotes and line end are optional on reading. An impossible date, a dd.MM.yyyy date, leading
    // binary bytes or a NUL inside the date all leave the mark armed.
    const Case cases[] = {
        {"another day", "\"2023-01-31\"\r\n", QDate(2023, 1, 31)},
        {"no line end", "\"2024-02-29\"", QDate(2024, 2, 29)},
        {"unquoted", "2024-12-03\r\n", QDate(2024, 12, 3)},
        {"empty file", "", {}},
        {"no such day", "\"2023-02-29\"\r\n", {}},
        {"another date form", "\"03.12.2024\"\r\n", {}},
        {"binary", QByteArray("\x00\x01\x02\"2024-12-03\"", 15), {}},
        {"a NUL inside the date", QByteArray("\"2024-12\x00-03\"\r\n", 15), {}},
    };
    for (const Case &c : cases) {
        folder.write(QStringLiteral("quenovarsAutoPrint.ini"), c.file);
        const AutoPrintMark mark = AutoPrintMarkFile::load(path);
        EXPECT_EQ(mark.isArmed(), !c.printedOn.isValid()) << c.name;
        EXPECT_EQ(mark.printedOn(), c.printedOn) << c.name;
    }

    // A file that cannot be written says why.
    const QString folderInTheWay = folder.file(QStringLiteral("blocked"));
    ASSERT_TRUE(QDir().mkpath(folderInTheWay));
    // A folder at the path makes the save fail, and Outcome carries ok as false with a non-empty
    // reason.
    const Outcome failed = AutoPrintMarkFile::save(folderInTheWay, printed);
    EXPECT_FALSE(failed.ok);
    EXPECT_FALSE(failed.reason.isEmpty());
}

} // namespace
