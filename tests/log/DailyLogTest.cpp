#include "log/DailyLog.h"
#include "core/DayLogLine.h"
#include "graph/CAutoData4P.h"
#include "support/GrafTables.h"
#include "support/QtPrinters.h"
#include "support/TempProgramFolder.h"
#include "support/TestName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <utility>
#include <vector>
#ifdef Q_OS_LINUX
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <unistd.h>
#endif

namespace {

const QDateTime Dec3At0905(QDate(2024, 12, 3), QTime(9, 5, 0));

class DailyLogTest : public ::testing::Test
{
protected:
    QByteArray day(const char *yymmdd) const
    {
        return m_folder.read(QStringLiteral("quenovarsLog/%1.txt").arg(QLatin1String(yymmdd)));
    }

    // Puts a plain file where the log folder belongs, so nothing can be
    // written there (permissions do not stop a test running as root).
    void blockFolder() const { m_folder.write(QStringLiteral("quenovarsLog"), "in the way"); }
    void unblockFolder() const { QFile::remove(m_folder.file(QStringLiteral("quenovarsLog"))); }

    TempProgramFolder m_folder;
    DailyLog m_log{m_folder.paths()};
};

TEST_F(DailyLogTest, AppendsToTheDaysFileAndNamesFolderAndFile)
{
    const DailyLog::Result first = m_log.WriteLog({23.5f, 24.1f, 0, 22.75f}, Dec3At0905);
    EXPECT_TRUE(first.written.ok);
    EXPECT_TRUE(first.written.reason.isEmpty());
    EXPECT_EQ(first.kept, 0);
    EXPECT_EQ(first.folder, m_folder.file(QStringLiteral("quenovarsLog")) + QLatin1Char('/'));
    EXPECT_EQ(first.filePath, m_folder.file(QStringLiteral("quenovarsLog/241203.txt")));

    // Two cycles inside one minute (10 s sampling) carry the same time text.
    m_log.WriteLog({1, 2, 3, 4}, Dec3At0905.addSecs(10));
    EXPECT_EQ(day("241203"), QByteArray("\"09:05\",23.5,24.1,0,22.75\r\n"
                                        "\"09:05\",1,2,3,4\r\n"));
}

TEST_F(DailyLogTest, MidnightStartsANewFile)
{
    const QDateTime late(QDate(2024, 12, 3), QTime(23, 59, 50));
    m_log.WriteLog({1, 1, 1, 1}, late);
    const DailyLog::Result next = m_log.WriteLog({2, 2, 2, 2}, late.addSecs(20));
    EXPECT_EQ(next.filePath, m_folder.file(QStringLiteral("quenovarsLog/241204.txt")));
    EXPECT_EQ(day("241203"), QByteArray("\"23:59\",1,1,1,1\r\n"));
    EXPECT_EQ(day("241204"), QByteArray("\"00:00\",2,2,2,2\r\n"));
}

TEST_F(DailyLogTest, RecordsThatCannotBeWrittenAreKeptAndWrittenLaterInOrder)
{
    blockFolder();
    const QDateTime late(QDate(2024, 12, 3), QTime(23, 58));
    const DailyLog::Result a = m_log.WriteLog({1, 1, 1, 1}, late);
    const DailyLog::Result b = m_log.WriteLog({2, 2, 2, 2}, late.addSecs(60));
    EXPECT_FALSE(b.written.ok);
    EXPECT_EQ(a.kept, 1);
    EXPECT_EQ(b.kept, 2);
    EXPECT_EQ(b.dropped, 0);
    EXPECT_TRUE(b.written.reason.contains(QStringLiteral("quenovarsLog")))
        << qPrintable(b.written.reason);
    EXPECT_EQ(b.filePath, m_folder.file(QStringLiteral("quenovarsLog/241203.txt")));

    // The way clears after midnight: the kept readings go to their own day,
    // ahead of the new one.
    unblockFolder();
    const DailyLog::Result c = m_log.WriteLog({3, 3, 3, 3}, late.addSecs(180));
    EXPECT_TRUE(c.written.ok) << qPrintable(c.written.reason);
    EXPECT_EQ(c.kept, 0);
    EXPECT_TRUE(c.written.reason.isEmpty());
    EXPECT_EQ(day("241203"), QByteArray("\"23:58\",1,1,1,1\r\n\"23:59\",2,2,2,2\r\n"));
    EXPECT_EQ(day("241204"), QByteArray("\"00:01\",3,3,3,3\r\n"));
}

TEST_F(DailyLogTest, AnUnopenableDayFileKeepsItsReadingsToo)
{
    // A folder where the day's file should be: the folder is fine, the file
    // cannot be opened.
    QDir().mkpath(m_folder.file(QStringLiteral("quenovarsLog/241203.txt")));
    const DailyLog::Result failed = m_log.WriteLog({5, 6, 7, 8}, Dec3At0905);
    EXPECT_FALSE(failed.written.ok);
    EXPECT_EQ(failed.kept, 1);
    EXPECT_FALSE(failed.written.reason.isEmpty());

    QDir(m_folder.file(QStringLiteral("quenovarsLog/241203.txt"))).removeRecursively();
    EXPECT_TRUE(m_log.WriteLog({9, 9, 9, 9}, Dec3At0905.addSecs(60)).written.ok);
    EXPECT_EQ(day("241203"), QByteArray("\"09:05\",5,6,7,8\r\n\"09:06\",9,9,9,9\r\n"));
}

TEST_F(DailyLogTest, AFullDiskKeepsTheReading)
{
    if (!QFile::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no /dev/full on this system";
    // The day's file is a link to a device that refuses every write as full.
    const QString dayFile = m_folder.file(QStringLiteral("quenovarsLog/241203.txt"));
    QDir().mkpath(m_folder.file(QStringLiteral("quenovarsLog")));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), dayFile));
    const DailyLog::Result full = m_log.WriteLog({5, 6, 7, 8}, Dec3At0905);
    EXPECT_FALSE(full.written.ok);
    EXPECT_EQ(full.kept, 1);
    EXPECT_FALSE(full.written.reason.isEmpty());

    QFile::remove(dayFile);
    EXPECT_TRUE(m_log.WriteLog({9, 9, 9, 9}, Dec3At0905.addSecs(60)).written.ok);
    EXPECT_EQ(day("241203"), QByteArray("\"09:05\",5,6,7,8\r\n\"09:06\",9,9,9,9\r\n"));
}

TEST_F(DailyLogTest, KeepsAtMostTheNewestReadingsAndCountsTheDropped)
{
    blockFolder();
    const QDateTime start(QDate(2024, 12, 3), QTime(0, 0));
    const int total = DailyLog::MaxKept + 3;
    DailyLog::Result last;
    // Readings every 5 s; the value is the reading's number.
    for (int i = 0; i < total; ++i)
        last = m_log.WriteLog({float(i), 0, 0, 0}, start.addSecs(5 * i));
    EXPECT_EQ(last.kept, DailyLog::MaxKept);
    EXPECT_EQ(last.dropped, 3);

    unblockFolder();
    const DailyLog::Result after = m_log.WriteLog({-1, 0, 0, 0}, start.addSecs(5 * total));
    EXPECT_TRUE(after.written.ok);
    EXPECT_EQ(after.dropped, 3);
    const QList<QByteArray> lines = day("241203").split('\n');
    ASSERT_EQ(lines.size(), DailyLog::MaxKept + 2); // the new one, and "" after the last LF
    EXPECT_TRUE(lines.front().startsWith("\"00:00\",3,")) << lines.front().constData();
    EXPECT_TRUE(lines[lines.size() - 2].startsWith("\"13:53\",-1,"))
        << lines[lines.size() - 2].constData();
}

// A last line without its line end was cut by a power cut, however whole it
// looks: it is never continued nor completed, it goes aside into the day
// file's ".torn" file (appended, a line each), and the next record starts on
// a line of its own. The operator is told.
TEST_F(DailyLogTest, ALastLineWithoutItsLineEndIsSetAside)
{
    struct Case
    {
        const char *name;
        QByteArray before;
        QByteArray after; // before the new record
        QByteArray torn;  // the ".torn" file afterwards
    };
    const QByteArray whole = "\"09:05\",1,2,3,4";
    const QByteArray earlier = "\"00:01\",7,7,\r\n"; // set aside by an earlier start
    const Case cases[] = {
        {"empty file", "", "", ""},
        {"ends with CR LF", whole + "\r\n", whole + "\r\n", ""},
        {"ends with LF", whole + "\n", whole + "\n", ""},
        // Cut inside a number ("123.75"): it looks whole, and is not.
        {"a number cut", whole + "\r\n\"09:06\",1.5,2.5,3.5,12", whole + "\r\n",
         "\"09:06\",1.5,2.5,3.5,12\r\n"},
        {"an empty last field", whole + "\r\n\"09:06\",1.5,2.5,3.5,", whole + "\r\n",
         "\"09:06\",1.5,2.5,3.5,\r\n"},
        {"whole record without line end", whole, "", whole + "\r\n"},
        {"whole record ending in CR", whole + "\r", "", whole + "\r\r\n"},
        {"torn first record", "\"09:0", "", "\"09:0\r\n"},
        {"torn record, comma in quotes", whole + "\r\n\"09:06,5,6,7,8", whole + "\r\n",
         "\"09:06,5,6,7,8\r\n"},
        {"torn record longer than a read", whole + "\r\n" + QByteArray(9000, '7'), whole + "\r\n",
         QByteArray(9000, '7') + "\r\n"},
    };
    const QByteArray next = "\"09:07\",9,9,9,9\r\n";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempProgramFolder folder;
        QDir().mkpath(folder.file(QStringLiteral("quenovarsLog")));
        folder.write(QStringLiteral("quenovarsLog/241203.txt"), c.before);
        folder.write(QStringLiteral("quenovarsLog/241203.txt.torn"), earlier);
        DailyLog log(folder.paths());
        const DailyLog::Result result =
            log.WriteLog({9, 9, 9, 9}, QDateTime(QDate(2024, 12, 3), QTime(9, 7)));
        EXPECT_TRUE(result.written.ok) << qPrintable(result.written.reason);
        EXPECT_EQ(folder.read(QStringLiteral("quenovarsLog/241203.txt")), c.after + next);
        EXPECT_EQ(folder.read(QStringLiteral("quenovarsLog/241203.txt.torn")), earlier + c.torn);
        EXPECT_EQ(result.setAside.contains(QLatin1String("241203.txt.torn")), !c.torn.isEmpty())
            << qPrintable(result.setAside);
        // Every whole record in the file reaches the chart, the new one last.
        const CAutoData4P::Result loaded = CAutoData4P().GetGraf1(result.filePath, {});
        ASSERT_FALSE(loaded.error);
        ASSERT_EQ(loaded.records, c.after.isEmpty() ? 1 : 2);
        EXPECT_EQ(loaded.table.timeText(loaded.records - 1), QStringLiteral("09:07"));
        // Once set aside, it is not set aside again.
        const DailyLog::Result later =
            log.WriteLog({8, 8, 8, 8}, QDateTime(QDate(2024, 12, 3), QTime(9, 8)));
        EXPECT_TRUE(later.setAside.isEmpty()) << qPrintable(later.setAside);
        EXPECT_EQ(folder.read(QStringLiteral("quenovarsLog/241203.txt.torn")), earlier + c.torn);
    }

    // When the torn line cannot be kept aside, it goes all the same: logging
    // goes on, and the operator is told it was removed.
    TempProgramFolder folder;
    QDir().mkpath(folder.file(QStringLiteral("quenovarsLog/241203.txt.torn")));
    folder.write(QStringLiteral("quenovarsLog/241203.txt"), whole);
    DailyLog log(folder.paths());
    const DailyLog::Result result =
        log.WriteLog({9, 9, 9, 9}, QDateTime(QDate(2024, 12, 3), QTime(9, 7)));
    EXPECT_TRUE(result.written.ok) << qPrintable(result.written.reason);
    EXPECT_EQ(folder.read(QStringLiteral("quenovarsLog/241203.txt")), next);
    EXPECT_TRUE(result.setAside.contains(QLatin1String("removed"))) << qPrintable(result.setAside);
}

TEST_F(DailyLogTest, ClockJumpsWriteEachRecordToTheDayTheClockShows)
{
    struct Step
    {
        QDateTime at;
        float value;
        bool blocked = false; // the log folder cannot be written
    };
    struct Case
    {
        const char *name;
        std::vector<Step> steps;
        std::vector<std::pair<const char *, QByteArray>> files; // every file of the folder
    };
    const QDate dec3(2024, 12, 3);
    const QDate dec4 = dec3.addDays(1);
    const QDate dec5 = dec3.addDays(2);
    const Case cases[] = {
        {"back an hour",
         {{{dec3, QTime(10, 30)}, 1}, {{dec3, QTime(9, 30)}, 2}, {{dec3, QTime(9, 35)}, 3}},
         {{"241203", "\"10:30\",1,1,1,1\r\n\"09:30\",2,2,2,2\r\n\"09:35\",3,3,3,3\r\n"}}},
        {"forward a day",
         {{{dec3, QTime(10, 30)}, 1}, {{dec4, QTime(10, 30)}, 2}, {{dec4, QTime(10, 35)}, 3}},
         {{"241203", "\"10:30\",1,1,1,1\r\n"},
          {"241204", "\"10:30\",2,2,2,2\r\n\"10:35\",3,3,3,3\r\n"}}},
        {"back across midnight and forward again",
         {{{dec4, QTime(0, 5)}, 1}, {{dec3, QTime(23, 5)}, 2}, {{dec4, QTime(0, 6)}, 3}},
         {{"241203", "\"23:05\",2,2,2,2\r\n"},
          {"241204", "\"00:05\",1,1,1,1\r\n\"00:06\",3,3,3,3\r\n"}}},
        // Readings kept while the folder is blocked still go to their own days.
        {"kept across jumps",
         {{{dec4, QTime(0, 5)}, 1, true},
          {{dec3, QTime(23, 5)}, 2, true},
          {{dec5, QTime(8, 0)}, 3, true},
          {{dec5, QTime(8, 1)}, 4}},
         {{"241203", "\"23:05\",2,2,2,2\r\n"},
          {"241204", "\"00:05\",1,1,1,1\r\n"},
          {"241205", "\"08:00\",3,3,3,3\r\n\"08:01\",4,4,4,4\r\n"}}},
    };
    for (const Case &c : cases) {
        TempProgramFolder folder;
        const QString logFolder = folder.file(QStringLiteral("quenovarsLog"));
        DailyLog log(folder.paths());
        int waiting = 0;
        for (const Step &step : c.steps) {
            if (step.blocked)
                folder.write(QStringLiteral("quenovarsLog"), "in the way");
            else
                QFile::remove(logFolder); // only ever the blocking file
            const DailyLog::Result result =
                log.WriteLog({step.value, step.value, step.value, step.value}, step.at);
            waiting = step.blocked ? waiting + 1 : 0;
            EXPECT_EQ(result.written.ok, !step.blocked) << c.name;
            EXPECT_EQ(result.kept, waiting) << c.name;
            EXPECT_EQ(result.filePath, log.filePathFor(step.at)) << c.name;
        }
        QStringList names;
        for (const auto &[name, bytes] : c.files) {
            names << QLatin1String(name) + QStringLiteral(".txt");
            EXPECT_EQ(folder.read(QStringLiteral("quenovarsLog/%1.txt").arg(QLatin1String(name))),
                      bytes)
                << c.name << ", " << name;
        }
        EXPECT_EQ(QDir(logFolder).entryList(QDir::Files), names) << c.name;
    }
}

#ifdef Q_OS_LINUX
// How the disk under the log folder is made to run out part-way through a
// line.
enum class Fill
{
    // A tiny tmpfs mounted on the log folder; a filler file takes every free
    // block, so the day's file can grow only to the end of its last block.
    // Freeing deletes the filler.
    Tmpfs,
    // A limit on the size of any file this process writes, set at the end of
    // the day file's last block; with SIGXFSZ ignored a write stops there with
    // EFBIG. Freeing lifts the limit. Works on any file system.
    FileSizeLimit,
};

class FillingDisk
{
public:
    FillingDisk(Fill how, const QString &folder) : m_how(how), m_folder(folder)
    {
        QDir().mkpath(folder);
        if (how == Fill::Tmpfs) {
            // A mount namespace of our own: should the test die before it
            // unmounts, the mount still goes with the process.
            if (::unshare(CLONE_NEWNS) != 0 ||
                ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mount("tmpfs", folder.toLocal8Bit().constData(), "tmpfs", 0, "size=64k") != 0) {
                m_unavailable = QStringLiteral("cannot mount a tmpfs: ") + qt_error_string(errno);
                return;
            }
            m_mounted = true;
        }
    }

    ~FillingDisk()
    {
        free();
        if (m_mounted)
            ::umount2(m_folder.toLocal8Bit().constData(), MNT_DETACH);
    }

    QString unavailable() const { return m_unavailable; }
    QString fullReason() const { return qt_error_string(m_how == Fill::Tmpfs ? ENOSPC : EFBIG); }

    qint64 blockSize() const
    {
        struct statvfs fs = {};
        return ::statvfs(m_folder.toLocal8Bit().constData(), &fs) == 0 ? qint64(fs.f_bsize) : 0;
    }

    // Leaves the file room to grow only to the end of its last block.
    bool fill(const QString &file)
    {
        if (m_how == Fill::FileSizeLimit) {
            const qint64 size = QFileInfo(file).size();
            const qint64 block = blockSize();
            const rlim_t end = rlim_t((size + block - 1) / block * block);
            if (::getrlimit(RLIMIT_FSIZE, &m_limit) != 0)
                return false;
            m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{end, m_limit.rlim_max};
            m_limited = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
            return m_limited;
        }
        QFile filler(QDir(m_folder).filePath(QStringLiteral("filler")));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return false;
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size()) {
        }
        return true;
    }

    void free()
    {
        if (m_limited) {
            ::setrlimit(RLIMIT_FSIZE, &m_limit);
            std::signal(SIGXFSZ, m_oldHandler);
            m_limited = false;
        }
        if (m_mounted)
            QFile::remove(QDir(m_folder).filePath(QStringLiteral("filler")));
    }

private:
    Fill m_how;
    QString m_folder;
    QString m_unavailable;
    bool m_mounted = false;
    bool m_limited = false;
    rlimit m_limit{};
    void (*m_oldHandler)(int) = SIG_DFL;
};

// How many bytes of `bytes` one append to the file takes; the file is then
// cut back as it was.
qint64 bytesThatFit(const QString &path, const QByteArray &bytes)
{
    const int fd = ::open(path.toLocal8Bit().constData(), O_WRONLY | O_APPEND);
    if (fd < 0)
        return -1;
    const off_t size = ::lseek(fd, 0, SEEK_END);
    const qint64 n = ::write(fd, bytes.constData(), size_t(bytes.size()));
    const bool cut = ::ftruncate(fd, size) == 0;
    ::close(fd);
    return cut ? std::max<qint64>(n, 0) : -1;
}

class DailyLogOnAFillingDisk : public ::testing::TestWithParam<Fill>
{
};

TEST_P(DailyLogOnAFillingDisk, AWriteThatStopsInALineLeavesNoPartAndGoesOutLater)
{
    TempProgramFolder folder;
    FillingDisk disk(GetParam(), folder.file(QStringLiteral("quenovarsLog")));
    if (!disk.unavailable().isEmpty())
        GTEST_SKIP() << qPrintable(disk.unavailable());
    DailyLog log(folder.paths());
    const QString dayFile = folder.file(QStringLiteral("quenovarsLog/241203.txt"));
    const QDateTime start(QDate(2024, 12, 3), QTime(0, 0));
    const std::array<float, 4> keptTemps[] = {{21.5f, 22.5f, 23.5f, 24.5f},
                                              {-1.25f, 0, 100, 7.75f}};
    const QByteArray firstKept = DayLogLine::write(keptTemps[0], start);

    // Records of 17 bytes until the day's file ends a few bytes short of a
    // block, so the next record only partly fits once the disk is full.
    const qint64 block = disk.blockSize();
    ASSERT_GT(block, 0);
    int records = 0;
    auto room = [&] { return block - QFileInfo(dayFile).size() % block; };
    do {
        ASSERT_TRUE(
            log.WriteLog({1, 2, 3, float(records % 10)}, start.addSecs(60 * records)).written.ok);
        ++records;
    } while (room() >= firstKept.size());
    ASSERT_TRUE(disk.fill(dayFile));
    const qint64 fits = bytesThatFit(dayFile, firstKept);
    ASSERT_GT(fits, 0);
    ASSERT_LT(fits, firstKept.size());
    const QByteArray before = folder.read(QStringLiteral("quenovarsLog/241203.txt"));

    // Both attempts stop in a line; each is cut back to the last whole record.
    QDateTime at = start.addSecs(60 * records);
    int kept = 0;
    for (const auto &temp : keptTemps) {
        const DailyLog::Result full = log.WriteLog(temp, at);
        at = at.addSecs(60);
        EXPECT_FALSE(full.written.ok);
        EXPECT_EQ(full.kept, ++kept);
        EXPECT_TRUE(full.written.reason.contains(disk.fullReason()))
            << qPrintable(full.written.reason);
        EXPECT_TRUE(full.written.reason.contains(QDir::toNativeSeparators(dayFile)));
        // (Compared past the records before, to keep a failure short.)
        const QByteArray now = folder.read(QStringLiteral("quenovarsLog/241203.txt"));
        EXPECT_TRUE(now.startsWith(before));
        EXPECT_EQ(now.mid(before.size()), QByteArray());
    }

    // Room again: the kept readings, then the new one, each on a line of its own.
    disk.free();
    const std::array<float, 4> newTemp{5, 6, 7, 8};
    const DailyLog::Result after = log.WriteLog(newTemp, at);
    EXPECT_TRUE(after.written.ok) << qPrintable(after.written.reason);
    EXPECT_EQ(after.kept, 0);
    const QDateTime firstKeptAt = start.addSecs(60 * records);
    const QByteArray now = folder.read(QStringLiteral("quenovarsLog/241203.txt"));
    EXPECT_TRUE(now.startsWith(before));
    EXPECT_EQ(now.mid(before.size()), DayLogLine::write(keptTemps[0], firstKeptAt) +
                                          DayLogLine::write(keptTemps[1], firstKeptAt.addSecs(60)) +
                                          DayLogLine::write(newTemp, at));

    const CAutoData4P::Result loaded = CAutoData4P().GetGraf1(dayFile, {});
    ASSERT_FALSE(loaded.error) << qPrintable(loaded.error->describe());
    ASSERT_EQ(loaded.records, records + 3);
    for (int r = 0; r < records; ++r)
        EXPECT_EQ(GrafTables::cell(loaded.table, r, 4), QVariant(double(r % 10))) << r;
    const std::array<float, 4> last[] = {keptTemps[0], keptTemps[1], newTemp};
    for (int i = 0; i < 3; ++i)
        for (int c = 1; c <= 4; ++c) {
            const QVariant cell = GrafTables::cell(loaded.table, records + i, c);
            EXPECT_EQ(cell, QVariant(double(last[i][size_t(c - 1)])))
                << records + i << ", " << c << ": " << qPrintable(cell.toString());
        }
}

INSTANTIATE_TEST_SUITE_P(Methods, DailyLogOnAFillingDisk,
                         ::testing::Values(Fill::Tmpfs, Fill::FileSizeLimit), [](const auto &test) {
                             return test.param == Fill::Tmpfs ? "Tmpfs" : "FileSizeLimit";
                         });
#endif

} // namespace
