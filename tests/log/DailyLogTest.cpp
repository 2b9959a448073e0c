#include "log/DailyLog.h"
#include "support/QtPrinters.h"
#include "support/TempProgramFolder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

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

TEST_F(DailyLogTest, RecordBytesForTypicalAndExtremeValues)
{
    struct Case
    {
        std::array<float, 4> temp;
        const char *line;
    };
    const Case cases[] = {
        {{23.5f, 24.1f, 0, 22.75f}, "\"09:05\",23.5,24.1,0,22.75\r\n"},
        {{-4, 1e-3f, 3.4e38f, -0.0f}, "\"09:05\",-4,0.001,3.4E+38,0\r\n"},
        {{100, -273.15f, 0.1f, 1e-7f}, "\"09:05\",100,-273.15,0.1,1E-07\r\n"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DailyLog::recordLine(c.temp, Dec3At0905), QByteArray(c.line));
}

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

} // namespace
