#include "graph/CAutoData4P.h"
#include "log/DailyLog.h"
#include "support/GrafTables.h"
#include "support/LegacyEncodingScope.h"
#include "support/NotAFile.h"
#include "support/QtPrinters.h"
#include "support/TempProgramFolder.h"
#include "support/TestName.h"

#include <QDir>
#include <QFile>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <unistd.h>
#endif
#include <optional>
#include <vector>

namespace {

QString fixture(const char *name)
{
    return QDir(QStringLiteral(QN_GRAPH_FIXTURES)).filePath(QLatin1String(name));
}

// A table that stands for "whatever was loaded before".
GrafData previousTable()
{
    GrafData t;
    GrafTables::append(t, QStringLiteral("previous"), {});
    t.resizeSlots(2);
    return t;
}

// Expected cell: text for column 0, a number, or empty.
struct Cell
{
    int r;
    int c;
    QVariant value;
};

struct LoadCase
{
    const char *file;
    int records; // N; 0 means the previous table comes back
    std::vector<Cell> cells;
};

const LoadCase loadCases[] = {
    // The daily log writes no column names: its first reading is record 0.
    {"one-line.txt", 1, {{0, 0, "14:05"}, {0, 1, 23.5}, {0, 2, 24.1}, {0, 4, 22.75}, {1, 0, {}}}},
    {"three-lines.txt",
     3,
     {{0, 0, "14:05"}, {0, 1, 23.5}, {1, 3, -1.5}, {2, 0, "14:15"}, {2, 4, 22.5}, {3, 1, {}}}},
    // A first line that is not a record names the columns.
    {"column-names-first.txt", 2, {{0, 0, "14:05"}, {0, 1, 23.5}, {1, 0, "14:10"}, {2, 0, {}}}},
    {"column-names-only.txt", 0, {}},
    {"empty.txt", 0, {}},
    // Files of earlier installations: LF only, unquoted, short number forms.
    {"lf-only-unquoted.txt",
     2,
     {{0, 0, "14:05"},
      {0, 1, 0.5},
      {0, 2, -4.0},
      {0, 3, 3.0},
      {0, 4, 1e-3},
      {1, 0, "9:10"},
      {1, 1, 100.0},
      {1, 2, 22.0},
      {1, 4, -0.25}}},
    // A record cut short keeps its place; its missing values are empty.
    {"short-record.txt", 3, {{1, 0, "14:10"}, {1, 1, 23.75}, {1, 2, {}}, {1, 4, {}}, {2, 1, 24.0}}},
    // Values that are not numbers (text, empty, nan) become empty cells; a
    // quoted number still counts as a number.
    {"non-numeric-fields.txt",
     2,
     {{0, 1, 23.5}, {0, 2, {}}, {0, 3, {}}, {0, 4, -4.0}, {1, 3, 22.5}, {1, 4, {}}}},
    {"blank-lines.txt", 2, {{0, 0, "14:05"}, {1, 0, "14:10"}, {1, 4, 4.0}, {2, 0, {}}}},
    // A record cut off while it was written (no line end, three fields) is
    // left out; the records before it are all there.
    {"torn-last-record.txt",
     2,
     {{0, 0, "14:05"}, {1, 0, "14:10"}, {1, 4, 22.0}, {2, 0, {}}, {2, 1, {}}}},
    // The first record of a day cut off: no record yet, and no error.
    {"torn-only-record.txt", 0, {}},
    // A last line without its line end is left out even with every field:
    // "22" may be what a power cut left of "22.75".
    {"unended-last-record.txt", 1, {{0, 0, "14:05"}, {1, 0, {}}, {1, 4, {}}}},
};

class LoadFixture : public ::testing::TestWithParam<LoadCase>
{
};

TEST_P(LoadFixture, GivesRecordsAndCells)
{
    const LoadCase &c = GetParam();
    const GrafData previous = previousTable();
    const CAutoData4P::Result result = CAutoData4P().GetGraf1(fixture(c.file), previous);
    ASSERT_FALSE(result.error) << qPrintable(result.error->describe());
    EXPECT_EQ(result.records, c.records);
    if (c.records == 0) {
        EXPECT_EQ(result.table, previous);
        return;
    }
    ASSERT_EQ(result.table.slotCount(), c.records + 1);
    ASSERT_EQ(result.table.recordCount(), c.records);
    for (const Cell &cell : c.cells) {
        const QVariant got = GrafTables::cell(result.table, cell.r, cell.c);
        EXPECT_EQ(got, GrafTables::stored(cell.value))
            << "cell (" << cell.r << ", " << cell.c << ") is " << qPrintable(got.toString());
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, LoadFixture, ::testing::ValuesIn(loadCases),
                         [](const auto &test) { return testName(test.param.file); });

TEST(LoadFailure, TypedErrorsWithTheLineLeaveThePreviousTable)
{
    struct Case
    {
        QString path;
        LogTableError::Kind kind;
        int line;
    };
    TempProgramFolder folder;
    // Binary bytes and no record at all (a record before a damaged last
    // line is read: see LoadDamage).
    static const char binary[] = "\r\n\x89PNG\0\x1a\n\0\0";
    folder.write(QStringLiteral("binary.txt"), QByteArray(binary, sizeof binary - 1));
    const Case cases[] = {
        {fixture("no-such-file.txt"), LogTableError::Kind::Missing, 0},
        {fixture("short-first-line.txt"), LogTableError::Kind::ShortFirstLine, 1},
        {fixture("settings-file.txt"), LogTableError::Kind::ShortFirstLine, 1},
        {fixture("table-without-numbers.txt"), LogTableError::Kind::NoReadings, 2},
        {folder.file(QStringLiteral("binary.txt")), LogTableError::Kind::NotText, 2},
        {folder.path(), LogTableError::Kind::Unreadable, 0}, // a folder, not a file
        // Never opened to wait for a writer, nor read for ever.
        {folder.file(QStringLiteral("pipe.txt")), LogTableError::Kind::Unreadable, 0},
        {folder.file(QStringLiteral("zero.txt")), LogTableError::Kind::Unreadable, 0},
    };
    ASSERT_TRUE(NotAFile::make(NotAFile::Kind::Pipe, cases[6].path));
    ASSERT_TRUE(NotAFile::make(NotAFile::Kind::DeviceLink, cases[7].path));
    const GrafData previous = previousTable();
    for (const Case &c : cases) {
        const CAutoData4P::Result result = CAutoData4P().GetGraf1(c.path, previous);
        ASSERT_TRUE(result.error) << qPrintable(c.path);
        EXPECT_EQ(result.error->kind, c.kind) << qPrintable(c.path);
        EXPECT_EQ(result.error->line, c.line) << qPrintable(c.path);
        EXPECT_EQ(result.error->path, c.path);
        EXPECT_TRUE(result.error->describe().contains(QDir::toNativeSeparators(c.path)));
        EXPECT_EQ(result.table, previous) << qPrintable(c.path);
    }
}

#ifdef Q_OS_LINUX
// Runs `load` under an address-space ceiling of `headroom` bytes above what
// the process holds now; exits 0 when it returned the expected kind of result.
[[noreturn]] void loadUnderCeiling(qint64 headroom, const std::function<bool()> &load)
{
    long pages = 0;
    if (FILE *statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    const rlim_t ceiling = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + rlim_t(headroom);
    const rlimit limit{ceiling, ceiling};
    if (pages == 0 || setrlimit(RLIMIT_AS, &limit) != 0)
        std::_Exit(2);
    std::_Exit(load() ? 0 : 1);
}

TEST(LoadLimits, MemoryFollowsTheRecordsNotTheLines)
{
    // Twenty million short lines: a table slot for each would take gigabytes.
    QByteArray notALog;
    for (int i = 0; i < 20'000'000; ++i)
        notALog += "x\n";
    QByteArray logThenText = "\"14:05\",1,2,3,4\r\n\"14:10\",5,6,7,8\r\n";
    logThenText += QByteArray(30'000'000, '\n');
    constexpr qint64 Headroom = qint64(512) << 20;

    // Not a log: refused before any table is made.
    EXPECT_EXIT(loadUnderCeiling(Headroom,
                                 [&] {
                                     const auto r = CAutoData4P().fromBytes(notALog, {});
                                     return r.error &&
                                            r.error->kind == LogTableError::Kind::ShortFirstLine;
                                 }),
                ::testing::ExitedWithCode(0), "");
    // A log followed by a great many blank lines: two records, a small table.
    EXPECT_EXIT(loadUnderCeiling(Headroom,
                                 [&] {
                                     const auto r = CAutoData4P().fromBytes(logThenText, {});
                                     return !r.error && r.records == 2 &&
                                            r.table.slotCount() == 3 &&
                                            GrafTables::cell(r.table, 1, 4) == QVariant(8.0);
                                 }),
                ::testing::ExitedWithCode(0), "");
}

TEST(LoadLimits, ALogTooLargeForTheMemoryLeftIsAMessageNotAnAbort)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer ends the program on a failed allocation";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "the address sanitizer ends the program on a failed allocation";
#endif
#endif
    // 1.5 million records: their table needs some 36 MB, given 16. (A table
    // that large is mapped from the system afresh, so memory freed by the
    // tests before cannot serve it.)
    TempProgramFolder folder;
    QByteArray day;
    for (int r = 0; r < 1'500'000; ++r)
        day += "\"12:00\",21.5,22.5,-4.5,60.25\r\n";
    folder.write(QStringLiteral("big.txt"), day);
    day.clear();
    day.squeeze();
    const QString path = folder.file(QStringLiteral("big.txt"));
    EXPECT_EXIT(loadUnderCeiling(qint64(16) << 20,
                                 [&] {
                                     const auto r = CAutoData4P().GetGraf1(path, {});
                                     return r.error &&
                                            r.error->kind == LogTableError::Kind::OutOfMemory &&
                                            r.error->describe().contains(
                                                QStringLiteral("does not fit in memory")) &&
                                            r.table.recordCount() == 0;
                                 }),
                ::testing::ExitedWithCode(0), "");
}
#endif

TEST(LoadFromTheDailyLog, EveryWrittenValueComesBackAsItsSingle)
{
    TempProgramFolder folder;
    DailyLog log(folder.paths());
    const std::array<float, 4> readings[] = {
        {23.5f, 24.1f, 0, 22.75f},
        {-4, 1e-3f, 3.4e38f, 0.1f},
        {-273.15f, 1e-7f, 99.99f, 7},
        // The extremes: the shortest text of the largest single is a little
        // above it, and still reads as it.
        {std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
         std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::min()}};
    QDateTime at(QDate(2024, 12, 3), QTime(9, 5));
    QString path;
    for (const auto &temp : readings) {
        path = log.WriteLog(temp, at).filePath;
        at = at.addSecs(300);
    }
    const CAutoData4P::Result result = CAutoData4P().GetGraf1(path, {});
    ASSERT_FALSE(result.error);
    ASSERT_EQ(result.records, int(std::size(readings)));
    EXPECT_EQ(result.table.timeText(2), QStringLiteral("09:15"));
    for (int r = 0; r < int(std::size(readings)); ++r)
        for (int c = 1; c <= 4; ++c)
            EXPECT_EQ(result.table.value(r, c - 1), readings[r][size_t(c - 1)]) << r << ", " << c;
}

// A day log of an earlier installation keeps a text where a time belongs in
// its code page; the loader reads it as the settings are read.
TEST(LoadFromAnEarlierInstallation, TextsAreReadInTheChosenCodePage)
{
    TempProgramFolder folder;
    folder.write(QStringLiteral("241203.txt"), "\"Vreme\",\"Pe\346\",\"2\",\"3\",\"4\"\r\n"
                                               "\"09:05\",1,2,3,4\r\n"
                                               "\"\310a\350ak\",5,6,7,8\r\n"
                                               "\"\304\214vor\",9,10,11,12\r\n");
    const LegacyEncodingScope scope(QStringLiteral("windows-1250"));
    const CAutoData4P::Result result =
        CAutoData4P().GetGraf1(folder.file(QStringLiteral("241203.txt")), {});
    ASSERT_FALSE(result.error) << qPrintable(result.error->describe());
    ASSERT_EQ(result.records, 3);
    EXPECT_EQ(result.table.timeText(0), QStringLiteral("09:05"));
    EXPECT_EQ(result.table.timeText(1), QStringLiteral("Čačak"));
    // A line in UTF-8 is UTF-8 whatever the code page.
    EXPECT_EQ(result.table.timeText(2), QStringLiteral("Čvor"));
    EXPECT_EQ(result.table.value(1, 0), 5.0f);
}

// The day file only grows: loading it again from where the last load ended
// must give exactly what loading it whole gives, and anything else than
// appending (a torn line completed later, the file replaced or cut short)
// must be noticed.
// A line is charted only with its line end: the writer ends each record in
// the same write, so a last line without one was cut, whatever it holds.
TEST(LoadTail, ALastLineWithoutItsLineEndIsNeverCharted)
{
    struct Case
    {
        const char *name;
        QByteArray last;
        int records;
        QVariant lastValue; // column 4 of the last record charted
    };
    const QByteArray first = "\"00:01\",1,2,3,4\r\n";
    const Case cases[] = {
        {"a number cut", "\"00:02\",1.5,2.5,3.5,12", 1, 4.0},
        {"an empty last field", "\"00:02\",1.5,2.5,3.5,", 1, 4.0},
        {"cut before its LF", "\"00:02\",1.5,2.5,3.5,123.75\r", 1, 4.0},
        {"an earlier installation's shape", "0:02,1.5,2.5,3.5,123.75", 1, 4.0},
        {"whole, with CR LF", "\"00:02\",1.5,2.5,3.5,123.75\r\n", 2, 123.75},
        {"whole, with LF only", "\"00:02\",1.5,2.5,3.5,123.75\n", 2, 123.75},
        {"whole, earlier shape", "0:02,1.5,2.5,3.5,123.75\n", 2, 123.75},
    };
    TempProgramFolder folder;
    const QString path = folder.file(QStringLiteral("261213.txt"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        folder.write(QStringLiteral("261213.txt"), first + c.last);
        for (const CAutoData4P::Result &result :
             {CAutoData4P().GetGraf1(path, {}), CAutoData4P().fromBytes(first + c.last, {})}) {
            ASSERT_FALSE(result.error);
            ASSERT_EQ(result.records, c.records);
            EXPECT_EQ(GrafTables::cell(result.table, c.records - 1, 4),
                      GrafTables::stored(c.lastValue));
        }
    }
}

// A line with NUL bytes in it (a block a crash zeroed) is skipped and
// named, and the lines around it are read as usual, from a file and from
// bytes alike; the table is the one the file gives without that line. A
// file with such bytes and no record at all stays no log.
TEST(LoadDamage, ALineWithNulBytesIsSkippedAndNamed)
{
    const QByteArray a = "\"00:01\",1,2,3,4\r\n";
    const QByteArray b = "\"00:02\",5,6,7,8\r\n";
    const QByteArray c = "\"00:03\",9,10,11,12\r\n";
    static const char nul4Bytes[] = "\"00:0\0\0\0\0,6,7,8\r\n";
    const QByteArray nul4(nul4Bytes, sizeof nul4Bytes - 1);
    const QByteArray zeros(12, '\0');
    struct Case
    {
        const char *name;
        QByteArray bytes;
        QByteArray without; // the same file without its damaged lines
        int damaged;
        std::vector<int> lines;
    };
    const Case cases[] = {
        {"four NULs in a record", a + nul4 + c, a + c, 1, {2}},
        {"a zeroed line first", zeros + "\r\n" + a + b, a + b, 1, {1}},
        {"zeros where a line end was", a + zeros + b + c, a + c, 1, {2}},
        {"a zeroed last line", a + b + zeros + "\n", a + b, 1, {3}},
        {"a zeroed tail cut off", a + b + zeros, a + b, 0, {}},
        {"seven damaged lines, five named",
         a + nul4 + nul4 + b + nul4 + nul4 + nul4 + nul4 + nul4 + c,
         a + b + c,
         7,
         {2, 3, 5, 6, 7}},
    };
    TempProgramFolder folder;
    const QString path = folder.file(QStringLiteral("261024.txt"));
    for (const Case &damage : cases) {
        SCOPED_TRACE(damage.name);
        folder.write(QStringLiteral("261024.txt"), damage.bytes);
        const CAutoData4P::Result clean = CAutoData4P().fromBytes(damage.without, {});
        for (const CAutoData4P::Result &result :
             {CAutoData4P().GetGraf1(path, {}), CAutoData4P().fromBytes(damage.bytes, {}, path)}) {
            ASSERT_FALSE(result.error) << qPrintable(result.error->describe());
            EXPECT_EQ(result.records, clean.records);
            EXPECT_EQ(result.table, clean.table);
            EXPECT_EQ(result.damaged.count, damage.damaged);
            for (size_t k = 0; k < damage.lines.size(); ++k)
                EXPECT_EQ(result.damaged.lines[k], damage.lines[k]) << k;
            EXPECT_EQ(result.damaged.any(), damage.damaged > 0);
        }
    }
    EXPECT_EQ(CAutoData4P().GetGraf1(path, {}).damaged.describe(path),
              QStringLiteral("skipped 7 damaged lines in %1 (lines 2, 3, 5, 6, 7, ...); the rest "
                             "of the day is read.")
                  .arg(QDir::toNativeSeparators(path)));
    folder.write(QStringLiteral("261024.txt"), a + nul4 + c);
    EXPECT_EQ(CAutoData4P().GetGraf1(path, {}).damaged.describe(path),
              QStringLiteral("skipped 1 damaged line in %1 (line 2); the rest of the day is read.")
                  .arg(QDir::toNativeSeparators(path)));

    // Appended after a load, a damaged line is found by the next load too,
    // numbered in the whole file.
    folder.write(QStringLiteral("261024.txt"), a + b);
    const CAutoData4P::Result first = CAutoData4P().GetGraf1(path, {});
    folder.write(QStringLiteral("261024.txt"), a + b + nul4 + c);
    const CAutoData4P::Result grown = CAutoData4P().GetGraf1(path, first.table, first.position);
    EXPECT_GT(grown.readFrom, 0);
    EXPECT_EQ(grown.records, 3);
    EXPECT_EQ(grown.damaged.count, 1);
    EXPECT_EQ(grown.damaged.lines[0], 3);
}

TEST(LoadTail, ReloadingAGrownFileGivesTheWholeFilesTable)
{
    struct Step
    {
        const char *what;
        std::function<void(TempProgramFolder &, const QString &)> change;
        bool tail; // whether the reload may read only the appended lines
    };
    auto append = [](const QByteArray &bytes) {
        return [bytes](TempProgramFolder &, const QString &path) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::Append));
            file.write(bytes);
        };
    };
    const Step steps[] = {
        {"nothing new", [](TempProgramFolder &, const QString &) {}, true},
        {"two records", append("\"09:10\",1,2,3,4\r\n\"09:10\",5,6,7,8\r\n"), true},
        {"a record torn by a power cut", append("\"09:15\",9,"), true},
        {"the torn record completed", append("10,11,12\r\n"), true},
        {"a record at a new minute", append("\"09:20\",13,x,15,16\r\n"), true},
        {"the file replaced by another",
         [](TempProgramFolder &folder, const QString &) {
             folder.write(QStringLiteral("other.txt"),
                          "\"10:00\",7,7,7,7\r\n\"10:05\",8,8,8,8\r\n\"10:10\",9,9,9,9\r\n"
                          "\"10:15\",1,1,1,1\r\n\"10:20\",2,2,2,2\r\n\"10:25\",3,3,3,3\r\n"
                          "\"10:30\",4,4,4,4\r\n");
             ASSERT_TRUE(QFile::remove(folder.file(QStringLiteral("241203.txt"))));
             ASSERT_TRUE(QFile::rename(folder.file(QStringLiteral("other.txt")),
                                       folder.file(QStringLiteral("241203.txt"))));
         },
         false},
        {"the file cut short",
         [](TempProgramFolder &, const QString &path) {
             QFile file(path);
             ASSERT_TRUE(file.resize(17));
         },
         false},
    };

    TempProgramFolder folder;
    folder.write(QStringLiteral("241203.txt"), "\"09:05\",21.5,22,-4.5,0\r\n");
    const QString path = folder.file(QStringLiteral("241203.txt"));
    CAutoData4P::Result last = CAutoData4P().GetGraf1(path, {});
    ASSERT_EQ(last.records, 1);
    ASSERT_TRUE(last.position.valid);
    for (const Step &step : steps) {
        const GrafData shownBefore = last.table;
        step.change(folder, path);
        const CAutoData4P::Result whole = CAutoData4P().GetGraf1(path, {});
        const CAutoData4P::Result again = CAutoData4P().GetGraf1(path, last.table, last.position);
        ASSERT_FALSE(again.error) << step.what;
        EXPECT_EQ(again.readFrom, step.tail ? last.position.offset : 0) << step.what;
        EXPECT_EQ(again.records, whole.records) << step.what;
        EXPECT_EQ(again.table, whole.table) << step.what;
        EXPECT_EQ(again.position.offset, whole.position.offset) << step.what;
        EXPECT_EQ(again.position.lines, whole.position.lines) << step.what;
        // A table handed out before (the chart's, the print page's) stays
        // as it was.
        EXPECT_EQ(shownBefore, last.table) << step.what;
        EXPECT_EQ(shownBefore.recordCount(), last.records) << step.what;
        last = again;
    }
    EXPECT_EQ(last.records, 1);
}

TEST(GrafDataCopies, AppendingAfterACopyLeavesTheCopyAsItWas)
{
    GrafData day;
    GrafTables::append(day, QStringLiteral("09:05"), {1.0, 2.0});
    day.resizeSlots(2);
    const GrafData shown = day; // the chart's copy

    GrafTables::append(day, QStringLiteral("09:10"), {3.0});
    day.resizeSlots(3);
    EXPECT_EQ(shown.recordCount(), 1);
    EXPECT_EQ(shown.slotCount(), 2);
    EXPECT_TRUE(shown.timeText(1).isEmpty());
    EXPECT_FALSE(shown.hasValue(1, 0));

    // The copy appends too: it is behind the records it shares, so it takes
    // its own, and neither table sees the other's record.
    GrafData other = shown;
    GrafTables::append(other, QStringLiteral("11:00"), {9.0});
    EXPECT_EQ(other.timeText(1), QStringLiteral("11:00"));
    EXPECT_EQ(day.timeText(1), QStringLiteral("09:10"));
    EXPECT_EQ(GrafTables::cell(day, 1, 1), QVariant(3.0));

    // Changing a shared record changes only the table that changes it.
    other.setValue(0, 3, 7.5f);
    EXPECT_FALSE(day.hasValue(0, 3));
    EXPECT_EQ(GrafTables::cell(other, 0, 4), QVariant(7.5));

    // Which values the records lack, known at once to a table at its
    // records' end: the chart leaves those out of its lines.
    EXPECT_EQ(day.absentCount(0), 0);
    EXPECT_EQ(day.absentCount(1), 1);
    EXPECT_EQ(day.absentCount(3), 2);
    EXPECT_EQ(other.absentCount(3), 1);
    EXPECT_EQ(shown.absentCount(0), -1); // behind: it would have to count
}

} // namespace
