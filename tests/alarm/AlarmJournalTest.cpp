#include "alarm/AlarmJournal.h"
#include "core/ClockFormats.h"
#include "core/DurableFile.h"

#include "support/NotAFile.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QTimeZone>
#include <cmath>
#include <gtest/gtest.h>
#include <iterator>
#include <limits>
#include <ostream>
#include <vector>

// Readable GoogleTest messages for events.
void PrintTo(const AlarmEvent &e, std::ostream *os)
{
    auto number = [](const std::optional<double> &v) {
        return v ? QByteArray::number(*v, 'g', 17) : QByteArray("none");
    };
    *os << ClockFormats::withOffset(e.when).toStdString() << ' ' << e.source.toStdString() << ' '
        << AlarmText::condition(e.condition).toStdString() << ' '
        << AlarmText::kind(e.kind).toStdString() << ' ' << number(e.value).constData() << ' '
        << number(e.limit).constData();
}

namespace {

const QTimeZone Berlin("Europe/Berlin");

QDateTime berlin(QDate day, QTime time)
{
    return QDateTime(day, time, Berlin);
}

// A moment given in UTC, shown on Berlin's clock (for the hour that comes
// twice when summer time ends).
QDateTime berlinFromUtc(QDate day, QTime time)
{
    return QDateTime(day, time, Qt::UTC).toTimeZone(Berlin);
}

const QDate Dec13(2026, 12, 13);
const QDate Dec14(2026, 12, 14);

AlarmEvent event(QDateTime when, const char *source, AlarmCondition condition, AlarmEventKind kind,
                 std::optional<double> value = std::nullopt,
                 std::optional<double> limit = std::nullopt)
{
    return {std::move(when), QString::fromLatin1(source), condition, kind, value, limit};
}

// A reading as the panel gives it: single precision.
double reading(float value)
{
    return double(value);
}

class AlarmJournalTest : public ::testing::Test
{
protected:
    QString folder() const
    {
        return QDir(m_dir.path()).filePath(QStringLiteral("quenovarsAlarms"));
    }
    QString file(const QString &name) const { return QDir(folder()).filePath(name); }

    QByteArray read(const char *name) const
    {
        QFile f(file(QLatin1String(name)));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void write(const char *name, const QByteArray &bytes) const
    {
        QDir().mkpath(folder());
        QFile f(file(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // Puts a plain file where the journal folder belongs, so nothing can be
    // written there (permissions do not stop a test running as root).
    void blockFolder() const
    {
        QFile f(folder());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("in the way");
    }
    void unblockFolder() const { ASSERT_TRUE(QFile::remove(folder())); }

    QTemporaryDir m_dir;
    AlarmJournal m_journal{folder()};
};

TEST_F(AlarmJournalTest, EventsReadBackAsTheyWereWritten)
{
    const QDateTime at = berlin(Dec13, QTime(14, 5, 10));
    const std::vector<AlarmEvent> events = {
        event(at, "V01", AlarmCondition::High, AlarmEventKind::Active, reading(81.2f), 80),
        event(at, "Panel", AlarmCondition::PanelLost, AlarmEventKind::Active),
        event(at.addSecs(5), "V02", AlarmCondition::LowLow, AlarmEventKind::Active,
              reading(-273.15f), reading(-40.5f)),
        event(at.addSecs(9), "V03", AlarmCondition::NoReading, AlarmEventKind::Active),
        event(at.addSecs(60), "V01", AlarmCondition::High, AlarmEventKind::Acknowledged,
              reading(81.7f), 80),
        event(at.addSecs(61), "V02", AlarmCondition::LowLow, AlarmEventKind::Silenced,
              reading(1e-7f), reading(-40.5f)),
        event(at.addSecs(62), "V04", AlarmCondition::HighHigh, AlarmEventKind::Active,
              reading(3.4e38f), 0),
        event(at.addSecs(63), "V04", AlarmCondition::Low, AlarmEventKind::Cleared, 0, 5),
        event(at.addSecs(64), "Panel", AlarmCondition::PanelLost, AlarmEventKind::Cleared),
    };
    // One at a time and in a batch: the same lines.
    EXPECT_TRUE(m_journal.append(events[0]).written.ok);
    const AlarmJournal::Result rest =
        m_journal.append(std::vector<AlarmEvent>(events.begin() + 1, events.end()));
    EXPECT_TRUE(rest.written.ok) << qPrintable(rest.written.reason);
    EXPECT_EQ(rest.kept, 0);
    EXPECT_TRUE(rest.setAside.isEmpty());

    EXPECT_EQ(m_journal.filePathFor(Dec13), file(QStringLiteral("261213.txt")));
    EXPECT_TRUE(
        read("261213.txt")
            .startsWith("\"2026-12-13T14:05:10+01:00\",\"V01\",\"High\",\"active\",81.2,80\r\n"
                        "\"2026-12-13T14:05:10+01:00\",\"Panel\",\"Panel lost\","
                        "\"active\",,\r\n"))
        << read("261213.txt").constData();

    // A journal that starts afresh (a restart) finds them all.
    const AlarmJournal::Events back = AlarmJournal(folder()).readDay(Dec13);
    EXPECT_TRUE(back.read.ok) << qPrintable(back.read.reason);
    EXPECT_EQ(back.skipped, 0);
    EXPECT_EQ(back.events, events);
    for (size_t k = 0; k < back.events.size() && k < events.size(); ++k)
        EXPECT_EQ(back.events[k].when.offsetFromUtc(), 3600);
}

// Values are single-precision readings; what is no reading at all is
// written as nothing and reads back as none.
TEST_F(AlarmJournalTest, ValuesAreKeptAsSinglePrecisionNumbers)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct
    {
        std::optional<double> given;
        const char *text;
        std::optional<double> back;
    } cases[] = {
        {81.2, "81.2", reading(81.2f)}, // a limit typed as a double reads back as the float
        {reading(81.2f), "81.2", reading(81.2f)},
        {-0.0, "0", 0.0},
        {1e-3, "0.001", reading(1e-3f)},
        {nan, "", std::nullopt},
        {inf, "", std::nullopt},
        {-inf, "", std::nullopt},
        {1e39, "", std::nullopt}, // beyond single precision
        {std::nullopt, "", std::nullopt},
    };
    QDateTime at = berlin(Dec13, QTime(8, 0));
    QByteArray expected;
    std::vector<AlarmEvent> expectedBack;
    for (const auto &c : cases) {
        at = at.addSecs(1);
        ASSERT_TRUE(m_journal
                        .append(event(at, "V01", AlarmCondition::High, AlarmEventKind::Active,
                                      c.given, c.given))
                        .written.ok);
        const QByteArray time = ClockFormats::withOffset(at).toLatin1();
        expected += '"' + time + "\",\"V01\",\"High\",\"active\"," + c.text + ',' + c.text + "\r\n";
        expectedBack.push_back(
            event(at, "V01", AlarmCondition::High, AlarmEventKind::Active, c.back, c.back));
    }
    EXPECT_EQ(read("261213.txt"), expected);
    const AlarmJournal::Events back = m_journal.readDay(Dec13);
    EXPECT_EQ(back.skipped, 0);
    EXPECT_EQ(back.events, expectedBack);
}

TEST_F(AlarmJournalTest, EventsThatCannotBeWrittenAreKeptAndWrittenLaterInOrder)
{
    blockFolder();
    const QDateTime late = berlin(Dec13, QTime(23, 59, 50));
    const AlarmEvent first =
        event(late, "V01", AlarmCondition::High, AlarmEventKind::Active, reading(81.2f), 80);
    const AlarmEvent second =
        event(late.addSecs(20), "Panel", AlarmCondition::PanelLost, AlarmEventKind::Active);
    const AlarmEvent third =
        event(late.addSecs(30), "V01", AlarmCondition::High, AlarmEventKind::Cleared, 79.5, 80);

    const AlarmJournal::Result a = m_journal.append(first);
    const AlarmJournal::Result b = m_journal.append(second);
    EXPECT_FALSE(a.written.ok);
    EXPECT_FALSE(b.written.ok);
    EXPECT_EQ(a.kept, 1);
    EXPECT_EQ(b.kept, 2);
    EXPECT_EQ(b.dropped, 0);
    EXPECT_TRUE(b.written.reason.contains(QLatin1String("alarm journal folder")))
        << qPrintable(b.written.reason);
    EXPECT_TRUE(b.written.reason.contains(QLatin1String("in the way")))
        << qPrintable(b.written.reason);
    // The day's list stays whole while the folder is broken.
    EXPECT_EQ(m_journal.readDay(Dec13).events, std::vector<AlarmEvent>{first});
    EXPECT_EQ(m_journal.readDay(Dec14).events, std::vector<AlarmEvent>{second});

    unblockFolder();
    const AlarmJournal::Result c = m_journal.append(third);
    EXPECT_TRUE(c.written.ok) << qPrintable(c.written.reason);
    EXPECT_EQ(c.kept, 0);
    // Each to its own day's file, in order, and only once.
    EXPECT_EQ(m_journal.readDay(Dec13).events, std::vector<AlarmEvent>{first});
    EXPECT_EQ(m_journal.readDay(Dec14).events, (std::vector<AlarmEvent>{second, third}));
    EXPECT_EQ(AlarmJournal(folder()).readDay(Dec14).events,
              (std::vector<AlarmEvent>{second, third}));
}

TEST_F(AlarmJournalTest, TooManyWaitingEventsDropTheOldest)
{
    blockFolder();
    const QDateTime start = berlin(Dec13, QTime(10, 0));
    std::vector<AlarmEvent> events;
    for (int k = 0; k < AlarmJournal::MaxKept + 3; ++k)
        events.push_back(event(start.addSecs(k), "V02", AlarmCondition::Low,
                               k % 2 ? AlarmEventKind::Cleared : AlarmEventKind::Active, double(k),
                               10));
    const AlarmJournal::Result blocked = m_journal.append(events);
    EXPECT_FALSE(blocked.written.ok);
    EXPECT_EQ(blocked.kept, AlarmJournal::MaxKept);
    EXPECT_EQ(blocked.dropped, 3);

    unblockFolder();
    const AlarmJournal::Result written = m_journal.append(std::vector<AlarmEvent>{});
    EXPECT_TRUE(written.written.ok) << qPrintable(written.written.reason);
    EXPECT_EQ(written.kept, 0);
    EXPECT_EQ(written.dropped, 3);
    EXPECT_EQ(m_journal.readDay(Dec13).events,
              std::vector<AlarmEvent>(events.begin() + 3, events.end()));
}

// A last line without its line end is a write a power cut stopped: it is
// never continued, it goes aside, and it is never read as an event.
TEST_F(AlarmJournalTest, ATornLastLineIsNeverContinuedNorRead)
{
    const QByteArray whole =
        "\"2026-12-13T14:05:10+01:00\",\"V01\",\"High\",\"active\",81.2,80\r\n";
    const struct
    {
        const char *name;
        QByteArray tail;
    } cases[] = {
        {"a number cut", "\"2026-12-13T14:06:00+01:00\",\"V01\",\"High\",\"cleared\",79.5,8"},
        {"a whole line without its line end",
         "\"2026-12-13T14:06:00+01:00\",\"V01\",\"High\",\"cleared\",79.5,80"},
        {"a line ending in CR", "\"2026-12-13T14:06:00+01:00\",\"Panel\",\"Panel lost\","
                                "\"active\",,\r"},
        {"cut in a quoted field", "\"2026-12-13T14:06:00+01:00\",\"Pan"},
    };
    const AlarmEvent next = event(berlin(Dec13, QTime(14, 7)), "V02", AlarmCondition::Low,
                                  AlarmEventKind::Active, reading(4.5f), 5);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(folder()).removeRecursively();
        write("261213.txt", whole + c.tail);

        AlarmJournal journal(folder());
        const AlarmJournal::Events before = journal.readDay(Dec13);
        EXPECT_EQ(before.events.size(), 1u);
        EXPECT_EQ(before.skipped, 1);

        const AlarmJournal::Result result = journal.append(next);
        EXPECT_TRUE(result.written.ok) << qPrintable(result.written.reason);
        EXPECT_TRUE(result.setAside.contains(QLatin1String("261213.txt.torn")))
            << qPrintable(result.setAside);
        EXPECT_EQ(read("261213.txt.torn"), c.tail + "\r\n");
        const QByteArray nextLine =
            "\"2026-12-13T14:07:00+01:00\",\"V02\",\"Low\",\"active\",4.5,5\r\n";
        EXPECT_EQ(read("261213.txt"), whole + nextLine);

        const AlarmJournal::Events after = journal.readDay(Dec13);
        EXPECT_EQ(after.skipped, 0);
        ASSERT_EQ(after.events.size(), 2u);
        EXPECT_EQ(after.events[1], next);
    }
    EXPECT_STREQ(DurableFile::TornSuffix, ".torn");
}

// Lines that are no event of ours are skipped and counted; the events around
// them are read all the same.
TEST_F(AlarmJournalTest, DamagedLinesAreSkippedAndCounted)
{
    const QByteArray good1 = "\"2026-12-13T14:05:10+01:00\",\"V01\",\"High\",\"active\",81.2,80";
    const QByteArray good2 = "\"2026-12-13T14:09:00+01:00\",\"Panel\",\"Panel lost\",\"cleared\",,";
    // Unquoted texts and blanks around numbers are still the same fields.
    const QByteArray good3 = "2026-12-13T14:10:00+01:00,V03,No reading,acknowledged, 12.5 ,";
    const char *damaged[] = {
        "\"2026-12-13T14:05:10+01:00\",\"V01\",\"Higher\",\"active\",81.2,80", // no condition
        "\"2026-12-13T14:05:10+01:00\",\"V01\",\"High\",\"raised\",81.2,80",   // no event
        "\"2026-12-13T14:05:10\",\"V01\",\"High\",\"active\",81.2,80",         // no offset
        "\"2026-12-13 14:05:10+01:00\",\"V01\",\"High\",\"active\",81.2,80",   // another shape
        "\"2026-02-30T14:05:10+01:00\",\"V01\",\"High\",\"active\",81.2,80",   // no such day
        "\"2026-12-13T14:05:10+01:00\",\"V01\",\"High\",\"active\",eighty,80", // no number
        "\"2026-12-13T14:05:10+01:00\",\"V01\",\"High\",\"active\",81.2,nan",
        "\"2026-12-13T14:05:10+01:00\",\"V01\",\"High\",\"active\",1E39,80",   // beyond single
        "\"2026-12-13T14:05:10+01:00\",\"V01\",\"High\",\"active\",81.2",      // a field short
        "\"2026-12-13T14:05:10+01:00\",\"V01\",\"High\",\"active\",81.2,80,1", // one too many
        "\"2026-12-13T14:05:10+01:00\",\"\",\"High\",\"active\",81.2,80",      // no source
        "\"2026-12-13T14:05:10+01:00\",\"V01\",\"High\",\"active\",81.2,\"80", // stray quote
        "\"09:05\",23.5,24.1,0,22.75", // a day log's line in the wrong folder
        "\xff\xfe garbage \x01",
    };
    QByteArray text = good1 + "\r\n";
    for (const char *line : damaged)
        text += QByteArray(line) + "\r\n";
    text += good2 + "\n\r\n   \r\n" + good3 + "\r\n"; // blank lines are no damage
    write("261213.txt", text);

    const AlarmJournal::Events back = m_journal.readDay(Dec13);
    EXPECT_TRUE(back.read.ok);
    EXPECT_EQ(back.skipped, int(std::size(damaged)));
    const QDateTime at = QDateTime(Dec13, QTime(14, 5, 10), QTimeZone(3600));
    EXPECT_EQ(
        back.events,
        (std::vector<AlarmEvent>{
            event(at, "V01", AlarmCondition::High, AlarmEventKind::Active, reading(81.2f), 80),
            event(at.addSecs(230), "Panel", AlarmCondition::PanelLost, AlarmEventKind::Cleared),
            event(at.addSecs(290), "V03", AlarmCondition::NoReading, AlarmEventKind::Acknowledged,
                  12.5),
        }));
}

// Each event goes to the file of its own date, its time with the offset its
// clock had then: across midnight and both changes of summer time.
TEST_F(AlarmJournalTest, EachEventGoesToItsOwnDayWithItsOwnOffset)
{
    const QDate spring(2026, 3, 29);  // 02:00 CET becomes 03:00 CEST
    const QDate autumn(2026, 10, 25); // 03:00 CEST becomes 02:00 CET
    const struct
    {
        QDateTime when;
        const char *time;
        const char *file;
    } cases[] = {
        {berlin(spring.addDays(-1), QTime(23, 59, 59)), "2026-03-28T23:59:59+01:00", "260328.txt"},
        {berlin(spring, QTime(0, 0, 0)), "2026-03-29T00:00:00+01:00", "260329.txt"},
        {berlin(spring, QTime(1, 59, 59)), "2026-03-29T01:59:59+01:00", "260329.txt"},
        {berlin(spring, QTime(3, 0, 0)), "2026-03-29T03:00:00+02:00", "260329.txt"},
        {berlinFromUtc(autumn, QTime(0, 30)), "2026-10-25T02:30:00+02:00", "261025.txt"},
        {berlinFromUtc(autumn, QTime(1, 30)), "2026-10-25T02:30:00+01:00", "261025.txt"},
        {berlin(autumn, QTime(23, 59, 59)), "2026-10-25T23:59:59+01:00", "261025.txt"},
        {berlin(autumn.addDays(1), QTime(0, 0, 1)), "2026-10-26T00:00:01+01:00", "261026.txt"},
    };
    std::vector<AlarmEvent> events;
    for (const auto &c : cases)
        events.push_back(
            event(c.when, "V01", AlarmCondition::High, AlarmEventKind::Active, reading(81.2f), 80));
    ASSERT_TRUE(m_journal.append(events).written.ok);

    QMap<QString, QByteArray> expected;
    for (const auto &c : cases)
        expected[QLatin1String(c.file)] +=
            '"' + QByteArray(c.time) + "\",\"V01\",\"High\",\"active\",81.2,80\r\n";
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files), QStringList(expected.keys()));
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        EXPECT_EQ(read(qPrintable(it.key())), it.value()) << qPrintable(it.key());

    // The hour that comes twice reads back as two moments, in their order.
    const AlarmJournal::Events back = AlarmJournal(folder()).readDay(autumn);
    ASSERT_EQ(back.events.size(), 3u);
    EXPECT_EQ(back.events[0], events[4]);
    EXPECT_EQ(back.events[1], events[5]);
    EXPECT_EQ(back.events[0].when.secsTo(back.events[1].when), 3600);
}

// A restart just after midnight finds the alarms raised before it: the days
// before today are read too, oldest first, as far back as asked.
TEST_F(AlarmJournalTest, ARestartReadsTheRecentDaysInOrder)
{
    const QDateTime now = berlin(Dec14, QTime(0, 5));
    const std::vector<AlarmEvent> events = {
        event(now.addDays(-8), "V04", AlarmCondition::Low, AlarmEventKind::Active, 1, 5),
        event(now.addDays(-7), "V03", AlarmCondition::LowLow, AlarmEventKind::Active, 0.5, 1),
        event(now.addDays(-2), "V01", AlarmCondition::High, AlarmEventKind::Active, 81, 80),
        event(now.addSecs(-15 * 60), "Panel", AlarmCondition::PanelLost, AlarmEventKind::Active),
        event(now.addSecs(-15 * 60 + 1), "V01", AlarmCondition::High, AlarmEventKind::Acknowledged,
              81, 80),
        event(now.addSecs(-60), "V02", AlarmCondition::NoReading, AlarmEventKind::Active),
        event(now.addSecs(-1), "Panel", AlarmCondition::PanelLost, AlarmEventKind::Cleared),
    };
    ASSERT_TRUE(m_journal.append(events).written.ok);

    const AlarmJournal::Events recent = AlarmJournal(folder()).readRecent(Dec14);
    EXPECT_TRUE(recent.read.ok);
    EXPECT_EQ(recent.events, std::vector<AlarmEvent>(events.begin() + 1, events.end()));
    EXPECT_EQ(AlarmJournal(folder()).readRecent(Dec14, 0).events,
              std::vector<AlarmEvent>(events.begin() + 5, events.end()));
    EXPECT_EQ(AlarmJournal(folder()).readRecent(Dec14, 1).events,
              std::vector<AlarmEvent>(events.begin() + 3, events.end()));
}

// What stands where a day's file belongs and is no file is never waited on
// nor read: that day gives its reason, the other days are read all the same.
TEST_F(AlarmJournalTest, ADayThatIsNoFileIsRefusedAndTheOthersAreRead)
{
    const AlarmEvent today = event(berlin(Dec14, QTime(0, 1)), "V01", AlarmCondition::High,
                                   AlarmEventKind::Active, 81, 80);
    ASSERT_TRUE(m_journal.append(today).written.ok);
    for (const NotAFile::Case &c : NotAFile::Cases) {
        SCOPED_TRACE(c.name);
        const QString yesterday = file(QStringLiteral("261213.txt"));
        QFile::remove(yesterday);
        QDir(yesterday).removeRecursively();
        ASSERT_TRUE(NotAFile::make(c.kind, yesterday));

        const AlarmJournal::Events day = m_journal.readDay(Dec13);
        EXPECT_EQ(day.events, std::vector<AlarmEvent>{});
        const AlarmJournal::Events recent = m_journal.readRecent(Dec14, 1);
        EXPECT_EQ(recent.events, std::vector<AlarmEvent>{today});
        if (*c.reason) {
            EXPECT_FALSE(day.read.ok);
            EXPECT_TRUE(recent.read.reason.contains(QLatin1String(c.reason)))
                << qPrintable(recent.read.reason);
            EXPECT_TRUE(recent.read.reason.contains(QLatin1String("261213.txt")));
        } else {
            // A huge file without one line end: read up to the bound only,
            // and nothing in it is an event.
            EXPECT_TRUE(day.read.ok);
            EXPECT_TRUE(day.cut);
        }
    }
}

} // namespace
