#include "graph/CAutoData4P.h"
#include "log/DailyLog.h"
#include "support/QtPrinters.h"
#include "support/TempProgramFolder.h"
#include "support/TestName.h"

#include <QDir>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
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
    GrafData t(2, 5);
    t.setCell(0, 0, QStringLiteral("previous"));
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
    // A last line without its line end that has every field is a record.
    {"unended-last-record.txt", 2, {{1, 0, "14:10"}, {1, 3, -1.5}, {1, 4, 22.0}}},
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
    ASSERT_EQ(result.table.columnCount(), 5);
    for (int col = 0; col < 5; ++col)
        EXPECT_FALSE(result.table.cell(c.records, col).isValid()) << "last slot, column " << col;
    for (const Cell &cell : c.cells) {
        const QVariant &got = result.table.cell(cell.r, cell.c);
        EXPECT_EQ(got, cell.value)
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
    static const char binary[] = "\"14:05\",1,2,3,4\r\n\x89PNG\0\x1a";
    folder.write(QStringLiteral("binary.txt"), QByteArray(binary, sizeof binary - 1));
    const Case cases[] = {
        {fixture("no-such-file.txt"), LogTableError::Kind::Missing, 0},
        {fixture("short-first-line.txt"), LogTableError::Kind::ShortFirstLine, 1},
        {fixture("settings-file.txt"), LogTableError::Kind::ShortFirstLine, 1},
        {fixture("table-without-numbers.txt"), LogTableError::Kind::NoReadings, 2},
        {folder.file(QStringLiteral("binary.txt")), LogTableError::Kind::NotText, 2},
        {folder.path(), LogTableError::Kind::Unreadable, 0}, // a folder, not a file
    };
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
                                            r.table.cell(1, 4) == QVariant(8.0);
                                 }),
                ::testing::ExitedWithCode(0), "");
}
#endif

TEST(LoadFromTheDailyLog, EveryWrittenValueComesBackAsItsSingle)
{
    TempProgramFolder folder;
    DailyLog log(folder.paths());
    const std::array<float, 4> readings[] = {
        {23.5f, 24.1f, 0, 22.75f}, {-4, 1e-3f, 3.4e38f, 0.1f}, {-273.15f, 1e-7f, 99.99f, 7}};
    QDateTime at(QDate(2024, 12, 3), QTime(9, 5));
    QString path;
    for (const auto &temp : readings) {
        path = log.WriteLog(temp, at).filePath;
        at = at.addSecs(300);
    }
    const CAutoData4P::Result result = CAutoData4P().GetGraf1(path, {});
    ASSERT_FALSE(result.error);
    ASSERT_EQ(result.records, 3);
    EXPECT_EQ(result.table.cell(2, 0), QVariant(QStringLiteral("09:15")));
    for (int r = 0; r < 3; ++r)
        for (int c = 1; c <= 4; ++c)
            EXPECT_EQ(float(result.table.cell(r, c).toDouble()), readings[r][size_t(c - 1)])
                << r << ", " << c;
}

} // namespace
