#include "core/DayFileAppender.h"
#include "core/DayFile.h"

#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>
#include <vector>

namespace {

// A day's file name and the day it stands for, both ways.
TEST(DayFile, NamesAndTheDaysTheyStandFor)
{
    struct Case
    {
        QDate day;
        const char *name;
    };
    const Case cases[] = {
        {QDate(2026, 12, 13), "261213.txt"},
        {QDate(2000, 2, 29), "000229.txt"}, // a leap day of a year 00
        {QDate(2099, 12, 31), "991231.txt"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(DayFile::name(c.day), QLatin1String(c.name));
        EXPECT_EQ(DayFile::dayOf(QLatin1String(c.name)), c.day) << c.name;
    }
    EXPECT_EQ(DayFile::path(QStringLiteral("/data/quenovarsLog"), QDate(2026, 12, 13)),
              QStringLiteral("/data/quenovarsLog/261213.txt"));
    EXPECT_EQ(DayFile::dayOf(QStringLiteral("261213.TXT")), QDate(2026, 12, 13));
    for (const char *other : {"261341.txt", "010229.txt", "2612130.txt", "x61213.txt",
                              "261213.txt.torn", "261213.sum", "open-since.txt"})
        EXPECT_FALSE(DayFile::dayOf(QLatin1String(other)).isValid()) << other;
}

// A run of days says so, with the whole run and the folder, only when not
// one of its days has a file.
TEST(DayFile, ARunOfDaysWithoutAFileSaysSo)
{
    QTemporaryDir dir;
    const QDate from(2026, 11, 30);
    const QDate to(2026, 12, 2);
    EXPECT_EQ(DayFile::noneIn(dir.path(), from, to),
              QStringLiteral("no day file from 2026-11-30 to 2026-12-02 in %1.").arg(dir.path()));
    QFile last(DayFile::path(dir.path(), to));
    ASSERT_TRUE(last.open(QIODevice::WriteOnly));
    EXPECT_EQ(DayFile::noneIn(dir.path(), from, to), QString());
    EXPECT_FALSE(DayFile::noneIn(dir.path(), from, to.addDays(-1)).isEmpty());
}

struct Note
{
    QDateTime when;
    int n = 0;
    bool operator==(const Note &) const = default;
};

void PrintTo(const Note &note, std::ostream *os)
{
    *os << note.when.toString(Qt::ISODate).toStdString() << " #" << note.n;
}

struct NoteFormat
{
    static QDate day(const Note &note) { return note.when.date(); }
    static QByteArray line(const Note &note) { return QByteArray::number(note.n) + '\n'; }
};

using Appender = DayFileAppender<Note, NoteFormat>;

class DayFileAppenderTest : public ::testing::Test
{
protected:
    QString folder() const { return m_dir.filePath(QStringLiteral("notes")); }
    QByteArray day(const QDate &d) const
    {
        QFile file(DayFile::path(folder(), d));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
    }
    // A file where the folder belongs: nothing can be written.
    void blockFolder() { QFile(folder()).open(QIODevice::WriteOnly); }
    void unblockFolder() { QFile::remove(folder()); }
    static Note note(const QDate &d, int n) { return {QDateTime(d, QTime(12, 0, n)), n}; }

    QTemporaryDir m_dir;
    const QDate d1{2026, 12, 13};
    const QDate d2{2026, 12, 14};
    const QDate d3{2026, 12, 15};
};

// The bound counts only what still waits, and drops the oldest; the newest
// go out in their order once the disk takes them again.
TEST_F(DayFileAppenderTest, KeepsTheNewestUpToTheBoundAndWritesThemInOrder)
{
    Appender appender(folder(), QStringLiteral("notes"), 3);
    blockFolder();
    const Appender::Result first = appender.append(std::vector<Note>{note(d1, 1), note(d1, 2)});
    EXPECT_FALSE(first.written.ok);
    EXPECT_TRUE(first.written.reason.contains(QStringLiteral("notes folder")))
        << qPrintable(first.written.reason);
    EXPECT_EQ(first.kept, 2);
    const Appender::Result full = appender.append(note(d1, 3));
    EXPECT_EQ(full.kept, 3);
    EXPECT_EQ(full.dropped, 0);
    const Appender::Result over = appender.append(std::vector<Note>{note(d1, 4), note(d2, 5)});
    EXPECT_EQ(over.kept, 3);
    EXPECT_EQ(over.dropped, 2);
    EXPECT_TRUE(over.onDisk.empty());
    EXPECT_EQ(std::vector<Note>(appender.kept().begin(), appender.kept().end()),
              (std::vector<Note>{note(d1, 3), note(d1, 4), note(d2, 5)}));

    unblockFolder();
    const Appender::Result back = appender.append(note(d2, 6));
    EXPECT_TRUE(back.written.ok) << qPrintable(back.written.reason);
    EXPECT_EQ(back.kept, 0);
    EXPECT_EQ(back.dropped, 2);
    EXPECT_EQ(back.onDisk, (std::vector<Note>{note(d1, 3), note(d1, 4), note(d2, 5), note(d2, 6)}));
    EXPECT_EQ(day(d1), QByteArray("3\n4\n"));
    EXPECT_EQ(day(d2), QByteArray("5\n6\n"));
}

// One day's file that refuses holds back every later record, also those of
// days whose files would take them: no file gets a record ahead of an older
// one still waiting.
TEST_F(DayFileAppenderTest, AFileThatRefusesHoldsBackTheLaterDays)
{
    Appender appender(folder(), QStringLiteral("notes"), 10);
    ASSERT_TRUE(QDir().mkpath(DayFile::path(folder(), d2))); // a folder where d2's file belongs
    const Appender::Result held =
        appender.append(std::vector<Note>{note(d1, 1), note(d2, 2), note(d3, 3), note(d1, 4)});
    EXPECT_FALSE(held.written.ok);
    EXPECT_EQ(held.onDisk, std::vector<Note>{note(d1, 1)});
    EXPECT_EQ(held.kept, 3);
    EXPECT_EQ(day(d1), QByteArray("1\n"));
    EXPECT_EQ(day(d3), QByteArray("(none)"));

    ASSERT_TRUE(QDir(DayFile::path(folder(), d2)).removeRecursively());
    const Appender::Result back = appender.append(std::vector<Note>{});
    EXPECT_TRUE(back.written.ok) << qPrintable(back.written.reason);
    EXPECT_EQ(back.onDisk, (std::vector<Note>{note(d2, 2), note(d3, 3), note(d1, 4)}));
    EXPECT_EQ(day(d1), QByteArray("1\n4\n"));
    EXPECT_EQ(day(d2), QByteArray("2\n"));
    EXPECT_EQ(day(d3), QByteArray("3\n"));
}

} // namespace
