#include "history/SummaryCache.h"

#include "HistoryDays.h"
#include "core/Crc32.h"
#include "support/ManualClock.h"
#include "support/NotAFile.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

using Source = SummaryCache::Source;

const QDate Day(2024, 12, 3);

class SummaryCacheTest : public ::testing::Test
{
protected:
    SummaryCacheTest() : clock(QDateTime(Day.addDays(30), QTime(9, 0))), cache(dir.path(), clock) {}

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(HistoryDays::write(cache.dayFilePath(Day), HistoryDays::lines(readings)));
    }

    // The day file's summary made afresh, not through the cache.
    DaySummary fresh() const
    {
        DaySummary s;
        EXPECT_TRUE(s.update(cache.dayFilePath(Day)).ok);
        return s;
    }

    QByteArray summaryFile() const
    {
        QFile file(cache.summaryPath(Day));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    SummaryCache::Stamp stamp() const { return cache.stampOf(Day); }

    // Another day's numbers, to stand in a summary file that must not be
    // believed.
    static DaySummary otherNumbers()
    {
        std::vector<DaySummary::Slot> minutes(1440);
        for (auto &slot : minutes)
            for (auto &s : slot)
                s.add(-40.0f);
        return DaySummary::fromMinutes(std::move(minutes), 1440, 0);
    }

    QTemporaryDir dir;
    ManualClock clock;
    SummaryCache cache;
    std::vector<HistoryDays::Reading> readings = HistoryDays::day(10, HistoryDays::wave);
};

TEST_F(SummaryCacheTest, MadeOnceThenReadFromItsFileThenFromMemory)
{
    const auto first = cache.day(Day);
    ASSERT_TRUE(first);
    EXPECT_EQ(cache.lastSource(), Source::DayFile);
    EXPECT_TRUE(cache.lastWrite().ok) << qPrintable(cache.lastWrite().reason);
    EXPECT_EQ(*first, fresh());
    // The head, 48 hours and their check sum, then the minutes and theirs.
    EXPECT_EQ(summaryFile().size(), 116 + 48 * 80 + 4 + 1440 * 80 + 4);

    EXPECT_EQ(cache.day(Day), first);
    EXPECT_EQ(cache.lastSource(), Source::Memory);

    cache.forgetMemory();
    const auto again = cache.day(Day);
    ASSERT_TRUE(again);
    EXPECT_EQ(cache.lastSource(), Source::File);
    EXPECT_EQ(*again, fresh());
    EXPECT_EQ(again->day(), fresh().day());
    EXPECT_EQ(again->hour(13), fresh().hour(13));
}

// A day file that changed after its summary was made: grown, or written
// again at the same size later on. Its summary is made again, whether it
// was held in memory or only in its file.
TEST_F(SummaryCacheTest, SummaryOlderThanItsDayFileIsMadeAgain)
{
    const struct
    {
        const char *name;
        std::function<bool(const QString &)> change;
        bool forget;
    } cases[] = {
        {"a record appended, summary in memory",
         [](const QString &p) {
             return HistoryDays::write(p, "\"23:59\",99.9,1.0,1.0,1.0\r\n", true);
         },
         false},
        {"a record appended, summary in its file",
         [](const QString &p) {
             return HistoryDays::write(p, "\"23:59\",99.9,1.0,1.0,1.0\r\n", true);
         },
         true},
        {"same size, other value, later time",
         [](const QString &p) {
             QFile f(p);
             // Written out before the time is set, or closing the file would
             // write it and give it the time of now again.
             if (!f.open(QIODevice::ReadWrite) || !f.seek(9) || f.write("9") != 1 || !f.flush())
                 return false;
             return f.setFileTime(f.fileTime(QFileDevice::FileModificationTime).addSecs(60),
                                  QFileDevice::FileModificationTime);
         },
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(HistoryDays::write(cache.dayFilePath(Day), HistoryDays::lines(readings)));
        cache.forgetMemory();
        ASSERT_TRUE(cache.day(Day));
        const DaySummary before = fresh();
        ASSERT_TRUE(c.change(cache.dayFilePath(Day)));
        if (c.forget)
            cache.forgetMemory();
        const auto after = cache.day(Day);
        ASSERT_TRUE(after);
        EXPECT_EQ(cache.lastSource(), Source::DayFile);
        EXPECT_EQ(*after, fresh());
        EXPECT_FALSE(*after == before);
        EXPECT_EQ(SummaryCache::decode(summaryFile(), stamp()), fresh());
    }
}

// A summary file is of its own day and of the day file's content, not only
// of its size and times: another day's summary under this day's name, or a
// day file edited with its size and modification time put back, has the
// summary made again. A day file whose times changed but whose content did
// not (copied back) keeps its summary, stamped anew.
TEST_F(SummaryCacheTest, SummaryOfAnotherDayOrOtherContentIsMadeAgain)
{
    const QString dayFile = cache.dayFilePath(Day);
    const QDateTime written = QDateTime(Day.addDays(1), QTime(0, 0, 5));
    const auto setTime = [](const QString &path, const QDateTime &when) {
        QFile f(path);
        return f.open(QIODevice::ReadWrite) &&
               f.setFileTime(when, QFileDevice::FileModificationTime);
    };
    // One digit of the first reading changed in place, the file's time put
    // back as it was.
    const auto editInPlace = [&](const QString &path) {
        QFile f(path);
        if (!f.open(QIODevice::ReadWrite) || !f.seek(9))
            return false;
        const char was = f.peek(1).at(0);
        return f.write(was == '9' ? "8" : "9") == 1 && f.flush() &&
               f.setFileTime(written, QFileDevice::FileModificationTime);
    };
    // Another day whose file is this one's edited alike, and its summary.
    const auto otherDay = [&](const QDate &other) {
        QFile::remove(cache.dayFilePath(other));
        return QFile::copy(dayFile, cache.dayFilePath(other)) &&
               editInPlace(cache.dayFilePath(other)) && cache.day(other) &&
               QFile::remove(cache.summaryPath(Day));
    };
    const struct
    {
        const char *name;
        std::function<bool()> change;
        Source source;
    } cases[] = {
        {"another day's summary copied under this day's name",
         [&] {
             return otherDay(Day.addDays(2)) &&
                    QFile::copy(cache.summaryPath(Day.addDays(2)), cache.summaryPath(Day));
         },
         Source::DayFile},
        {"another day's summary linked under this day's name",
         [&] {
             return otherDay(Day.addDays(3)) &&
                    QFile::link(cache.summaryPath(Day.addDays(3)), cache.summaryPath(Day));
         },
         Source::DayFile},
        {"the day file edited in place, its size and time kept",
         [&] { return editInPlace(dayFile); }, Source::DayFile},
        {"the day file copied back, its time new",
         [&] {
             const QString copy = dayFile + QStringLiteral(".copy");
             return QFile::copy(dayFile, copy) && QFile::remove(dayFile) &&
                    QFile::rename(copy, dayFile) && setTime(dayFile, written.addSecs(60));
         },
         Source::File},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(HistoryDays::write(dayFile, HistoryDays::lines(readings)));
        ASSERT_TRUE(setTime(dayFile, written));
        cache.forgetMemory();
        ASSERT_TRUE(cache.day(Day));
        ASSERT_TRUE(c.change());
        cache.forgetMemory();
        const auto after = cache.day(Day);
        ASSERT_TRUE(after);
        EXPECT_EQ(cache.lastSource(), c.source);
        EXPECT_EQ(*after, fresh());
        // The summary file is this day's, of the day file as it is now.
        EXPECT_EQ(SummaryCache::decode(summaryFile(), stamp()), fresh());
    }
}

// A summary file that is not whole, not of this format or not a file at
// all is never believed: the day's numbers come from its day file, and a
// good summary file takes its place. Each damaged file carries other numbers,
// with the right stamp, so believing it would show.
TEST_F(SummaryCacheTest, DamagedSummaryFileIsNeverTrusted)
{
    const QByteArray wrong = SummaryCache::encode(otherNumbers(), stamp());
    ASSERT_TRUE(SummaryCache::decode(wrong, stamp())) << "the stand-in itself is well formed";
    const auto flipped = [&](qsizetype at) {
        QByteArray b = wrong;
        b[at] = char(b[at] ^ 0x10);
        return b;
    };
    const qsizetype hoursEnd = SummaryCache::hoursBytes();
    QByteArray otherVersion = wrong;
    qToLittleEndian(SummaryCache::FormatVersion + 1, otherVersion.data() + 8);
    qToLittleEndian(Crc32::of(otherVersion.first(hoursEnd - 4)),
                    otherVersion.data() + hoursEnd - 4);
    // Whether a chart that asks for hours only, and reads the file up to
    // them, finds the damage too: the minutes' bytes it does not read, their
    // number it does (the file's length).
    const struct
    {
        const char *name;
        QByteArray bytes;
        bool hoursSeeIt;
    } cases[] = {
        {"a byte of the mark flipped", flipped(0), true},
        {"a byte of the format flipped", flipped(8), true},
        {"a byte of the minutes' number flipped", flipped(12), true},
        {"a byte of the stamp flipped", flipped(20), true},
        {"a byte of the hours flipped", flipped(48 + 13 * 80 + 3), true},
        {"a byte of the hours' check sum flipped", flipped(hoursEnd - 2), true},
        {"a byte of the minutes flipped", flipped(hoursEnd + 700 * 80 + 3), false},
        {"a byte of the minutes' check sum flipped", flipped(wrong.size() - 2), false},
        {"cut short by one byte", wrong.first(wrong.size() - 1), true},
        {"cut short in the minutes", wrong.first(30000), true},
        {"cut short in the hours", wrong.first(2000), true},
        {"only the head", wrong.first(48), true},
        {"empty", QByteArray(), true},
        {"one byte too many", wrong + 'x', true},
        {"another format, its check sum right", otherVersion, true},
    };
    ASSERT_TRUE(QDir().mkpath(cache.summaryFolder()));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(HistoryDays::write(cache.summaryPath(Day), c.bytes));
        cache.forgetMemory();
        if (c.hoursSeeIt) {
            const auto hours = cache.day(Day, DaySummary::Detail::Hours);
            ASSERT_TRUE(hours);
            EXPECT_EQ(cache.lastSource(), Source::DayFile);
            EXPECT_EQ(*hours, fresh().hoursOnly());
            cache.forgetMemory();
            ASSERT_TRUE(HistoryDays::write(cache.summaryPath(Day), c.bytes));
        }
        const auto got = cache.day(Day);
        ASSERT_TRUE(got);
        EXPECT_EQ(cache.lastSource(), Source::DayFile);
        EXPECT_EQ(*got, fresh());
        EXPECT_EQ(SummaryCache::decode(summaryFile(), stamp()), fresh());
    }
}

// A chart of months reads the hours only, and holds no minutes; asked for
// minutes later, the same day reads them from its file.
TEST_F(SummaryCacheTest, HoursAloneForLongRangesMinutesWhenAskedFor)
{
    ASSERT_TRUE(cache.day(Day));
    cache.forgetMemory();
    const auto hours = cache.day(Day, DaySummary::Detail::Hours);
    ASSERT_TRUE(hours);
    EXPECT_EQ(cache.lastSource(), Source::File);
    EXPECT_FALSE(hours->hasMinutes());
    EXPECT_EQ(*hours, fresh().hoursOnly());
    EXPECT_EQ(hours->day(), fresh().day());
    EXPECT_EQ(cache.day(Day, DaySummary::Detail::Hours), hours);
    EXPECT_EQ(cache.lastSource(), Source::Memory);
    const auto minutes = cache.day(Day);
    ASSERT_TRUE(minutes);
    EXPECT_EQ(cache.lastSource(), Source::File);
    EXPECT_EQ(*minutes, fresh());
    // Asked for hours again, the minutes held are as good.
    EXPECT_EQ(cache.day(Day, DaySummary::Detail::Hours), minutes);

    // Made from the day file for a chart of hours: the file gets the minutes
    // all the same, memory the hours only.
    QDir(cache.summaryFolder()).removeRecursively();
    cache.forgetMemory();
    const auto made = cache.day(Day, DaySummary::Detail::Hours);
    ASSERT_TRUE(made);
    EXPECT_EQ(cache.lastSource(), Source::DayFile);
    EXPECT_FALSE(made->hasMinutes());
    EXPECT_EQ(SummaryCache::decode(summaryFile(), stamp()), fresh());
}

TEST_F(SummaryCacheTest, SummaryFileThatIsNoFileIsNeitherReadNorWaitedOn)
{
    for (const NotAFile::Case &c : NotAFile::Cases) {
        if (c.kind == NotAFile::Kind::Sparse)
            continue;
        SCOPED_TRACE(c.name);
        QDir(cache.summaryFolder()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(cache.summaryFolder()));
        ASSERT_TRUE(NotAFile::make(c.kind, cache.summaryPath(Day)));
        cache.forgetMemory();
        const auto got = cache.day(Day);
        ASSERT_TRUE(got);
        EXPECT_EQ(cache.lastSource(), Source::DayFile);
        EXPECT_EQ(*got, fresh());
        // Its own file now stands there (a folder stays a folder); nothing a
        // link pointed to was written.
        const QFileInfo written(cache.summaryPath(Day));
        EXPECT_FALSE(written.isSymLink());
        EXPECT_TRUE(c.kind == NotAFile::Kind::Folder ? written.isDir() : written.isFile());
        EXPECT_FALSE(QFileInfo(QStringLiteral("/dev/zero")).isFile());
    }
}

// Where the summary folder cannot be made (a file stands in its place) the
// numbers are the same; only the next start pays for the day file again.
TEST_F(SummaryCacheTest, SummaryFolderThatCannotBeWrittenOnlyCostsTime)
{
    ASSERT_TRUE(HistoryDays::write(cache.summaryFolder(), "not a folder"));
    const auto got = cache.day(Day);
    ASSERT_TRUE(got);
    EXPECT_EQ(cache.lastSource(), Source::DayFile);
    EXPECT_FALSE(cache.lastWrite().ok);
    EXPECT_EQ(*got, fresh());
    EXPECT_EQ(cache.day(Day), got);
    EXPECT_EQ(cache.lastSource(), Source::Memory);
}

// Today's summary takes in the appended records; one handed out before
// stays as it was; it has no summary file while the day goes on.
TEST_F(SummaryCacheTest, TodaysSummaryGrowsWithAppendedRecords)
{
    clock.set(QDateTime(Day, QTime(23, 59, 50)));
    ASSERT_TRUE(HistoryDays::write(cache.dayFilePath(Day),
                                   HistoryDays::lines(std::vector<HistoryDays::Reading>(
                                       readings.begin(), readings.begin() + 4000))));
    const auto first = cache.day(Day);
    ASSERT_TRUE(first);
    const DaySummary firstAsMade = *first;
    EXPECT_EQ(cache.lastSource(), Source::DayFile);
    for (const int upTo : {4001, 4003, 5000, 8640}) {
        SCOPED_TRACE(upTo);
        const int from = int(cache.day(Day)->records());
        ASSERT_TRUE(HistoryDays::write(cache.dayFilePath(Day),
                                       HistoryDays::lines(std::vector<HistoryDays::Reading>(
                                           readings.begin() + from, readings.begin() + upTo)),
                                       true));
        const auto grown = cache.day(Day);
        ASSERT_TRUE(grown);
        EXPECT_EQ(cache.lastSource(), Source::Grown);
        EXPECT_EQ(*grown, fresh());
        EXPECT_EQ(grown->records(), upTo);
    }
    EXPECT_EQ(*first, firstAsMade);
    EXPECT_FALSE(QFile::exists(cache.summaryPath(Day)));

    // Past midnight the day is done: the same numbers, now in its file too.
    clock.advanceSeconds(20);
    const auto done = cache.day(Day);
    ASSERT_TRUE(done);
    EXPECT_EQ(cache.lastSource(), Source::Memory);
    EXPECT_TRUE(cache.lastWrite().ok);
    EXPECT_FALSE(done->keepsTable());
    EXPECT_EQ(*done, fresh());
    EXPECT_EQ(SummaryCache::decode(summaryFile(), stamp()), fresh());
}

TEST_F(SummaryCacheTest, DayWithoutItsFileHasNoSummary)
{
    ASSERT_TRUE(cache.day(Day));
    ASSERT_TRUE(QFile::remove(cache.dayFilePath(Day)));
    EXPECT_EQ(cache.day(Day), nullptr);
    EXPECT_EQ(cache.lastSource(), Source::NoDayFile);
    EXPECT_EQ(cache.day(Day.addDays(1)), nullptr);
}

// What stands where a day file belongs but is none is never waited on or
// read: the day has no summary, and none is written for it.
TEST_F(SummaryCacheTest, DayFileThatIsNoFileHasNoSummary)
{
    int d = 1;
    for (const NotAFile::Case &c : NotAFile::Cases) {
        SCOPED_TRACE(c.name);
        const QDate date = Day.addDays(d++);
        ASSERT_TRUE(NotAFile::make(c.kind, cache.dayFilePath(date)));
        EXPECT_EQ(cache.day(date), nullptr);
        EXPECT_EQ(cache.lastSource(), Source::NoDayFile);
        EXPECT_FALSE(cache.lastRead().ok);
        EXPECT_FALSE(QFile::exists(cache.summaryPath(date)));
    }
}

// Minutes placed past midnight are kept in the file too.
TEST(SummaryFile, KeepsMinutesPastMidnight)
{
    std::vector<DaySummary::Slot> minutes(2000);
    minutes[1999][2].add(3.25f);
    minutes[5][0].add(-1.5f);
    minutes[5][0].add(7.0f);
    const DaySummary summary = DaySummary::fromMinutes(minutes, 3, 1);
    const SummaryCache::Stamp stamp{1234, 5678};
    const auto back = SummaryCache::decode(SummaryCache::encode(summary, stamp), stamp);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, summary);
    EXPECT_EQ(back->minuteCount(), 2000);
    EXPECT_EQ(back->nextDay()[2].max, 3.25f);
    EXPECT_EQ(back->unplaced(), 1);
    EXPECT_FALSE(SummaryCache::decode(SummaryCache::encode(summary, stamp), {1234, 5679}));
}

} // namespace

// Minutes are held for the days looked at last only: browsing month after
// month keeps a month or two of minutes in memory, never a year of them.
TEST_F(SummaryCacheTest, MinutesHeldForTheLastDaysOnly)
{
    const QDate first = Day.addDays(-SummaryCache::MaxMinuteDays - 10);
    for (QDate d = first; d < Day; d = d.addDays(1))
        ASSERT_TRUE(HistoryDays::write(cache.dayFilePath(d), "\"12:00\",1.5,2.5,3.5,4.5\r\n"));
    for (QDate d = first; d < Day; d = d.addDays(1))
        ASSERT_TRUE(cache.day(d));
    const auto oldest = cache.day(first, DaySummary::Detail::Hours);
    EXPECT_EQ(cache.lastSource(), Source::Memory);
    EXPECT_FALSE(oldest->hasMinutes());
    EXPECT_EQ(oldest->day()[0].max, 1.5f);
    const auto newest = cache.day(Day.addDays(-1), DaySummary::Detail::Hours);
    EXPECT_EQ(cache.lastSource(), Source::Memory);
    EXPECT_TRUE(newest->hasMinutes());
    // Asked for again, the oldest day's minutes come back from its file.
    EXPECT_TRUE(cache.day(first)->hasMinutes());
    EXPECT_EQ(cache.lastSource(), Source::File);
}

// A range seen for the first time has its summary files made on several
// threads: those missing or damaged, never today's; each as the day file
// says, and read back as made.
TEST_F(SummaryCacheTest, PrepareMakesTheMissingFilesOfARange)
{
    const QDate today = clock.now().date();
    const QList<QDate> days{Day.addDays(1), Day.addDays(2), Day.addDays(4), today};
    for (const QDate &d : days)
        ASSERT_TRUE(HistoryDays::write(cache.dayFilePath(d), HistoryDays::lines(readings)));
    ASSERT_TRUE(cache.day(Day));            // its file made already
    ASSERT_TRUE(cache.day(Day.addDays(2))); // and this one's, then damaged
    ASSERT_TRUE(HistoryDays::write(cache.summaryPath(Day.addDays(2)), "damaged"));
    cache.forgetMemory();

    // The 1st, the damaged 2nd and the 4th; the 3rd has no day file, the
    // day itself a good summary, today none until it is over.
    EXPECT_EQ(cache.prepare(Day, today), 3);
    EXPECT_FALSE(QFileInfo::exists(cache.summaryPath(today)));
    EXPECT_FALSE(QFileInfo::exists(cache.summaryPath(Day.addDays(3))));
    // The hours of the range, made or read on the way, are held for the
    // chart that asked; its minutes stay in the files.
    for (const QDate &d : {Day, Day.addDays(1), Day.addDays(2), Day.addDays(4)}) {
        const auto hours = cache.day(d, DaySummary::Detail::Hours);
        ASSERT_TRUE(hours);
        EXPECT_EQ(cache.lastSource(), Source::Memory) << qPrintable(d.toString());
        EXPECT_EQ(*hours, fresh().hoursOnly());
    }
    for (const QDate &d : {Day.addDays(1), Day.addDays(2), Day.addDays(4)}) {
        const auto read = cache.day(d);
        ASSERT_TRUE(read);
        EXPECT_EQ(cache.lastSource(), Source::File) << qPrintable(d.toString());
        EXPECT_EQ(*read, fresh());
    }
    // Nothing left to make.
    EXPECT_EQ(cache.prepare(Day, today), 0);
}
