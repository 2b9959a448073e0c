#include "mqtt/MqttOutbox.h"

#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <numeric>
#include <thread>

namespace {

ReadingMessage reading(int i)
{
    ReadingMessage m;
    m.time = QDateTime(QDate(2024, 12, 3), QTime(9, 7)).addSecs(10 * i);
    m.values = {float(i), float(i) + 0.5f, std::nullopt, -float(i)};
    m.labels = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")};
    m.panel = QStringLiteral("Sim");
    return m;
}

// The value of V01 the entry was made from.
int readingNumber(const MqttOutbox::Entry &entry)
{
    const QJsonObject o = QJsonDocument::fromJson(entry.payload).object();
    EXPECT_EQ(o.value(QStringLiteral("seq")).toInteger(), entry.seq) << entry.payload.constData();
    return o.value(QStringLiteral("values")).toArray().at(0).toInt(-1);
}

std::vector<qint64> seqs(const std::vector<MqttOutbox::Entry> &entries)
{
    std::vector<qint64> out;
    for (const auto &e : entries)
        out.push_back(e.seq);
    return out;
}

// Everything after `after`, read in batches of `batch` as the link reads it.
std::vector<MqttOutbox::Entry> drain(MqttOutbox &box, qint64 after = 0, int batch = 2)
{
    std::vector<MqttOutbox::Entry> all;
    for (;;) {
        const auto some = box.entriesAfter(after, batch);
        if (some.empty())
            return all;
        after = some.back().seq;
        all.insert(all.end(), some.begin(), some.end());
    }
}

class MqttOutboxTest : public ::testing::Test
{
protected:
    QString folder() const { return QDir(m_dir.path()).filePath(QStringLiteral("outbox")); }
    QStringList segments() const
    {
        return QDir(folder()).entryList({QStringLiteral("*.jsonl")}, QDir::Files, QDir::Name);
    }
    QString lastSegment() const { return QDir(folder()).filePath(segments().constLast()); }

    QTemporaryDir m_dir;
};

TEST_F(MqttOutboxTest, ReadingsWaitInOrderUntilAcknowledgedAndSurviveARestart)
{
    {
        MqttOutbox box(folder());
        ASSERT_TRUE(box.open().ok);
        for (int i = 1; i <= 5; ++i)
            ASSERT_TRUE(box.append(reading(i)).ok);
        EXPECT_EQ(box.waiting(), 5);
        const auto all = drain(box);
        ASSERT_EQ(seqs(all), (std::vector<qint64>{1, 2, 3, 4, 5}));
        EXPECT_EQ(all[0].payload, reading(1).json(1));
        box.acknowledge(3);
        EXPECT_EQ(box.waiting(), 2);
        EXPECT_TRUE(box.sync().ok);
    }
    // The next run takes up where this one stopped; numbers never repeat.
    MqttOutbox again(folder());
    ASSERT_TRUE(again.open().ok);
    EXPECT_EQ(again.waiting(), 2);
    EXPECT_EQ(again.acknowledged(), 3);
    ASSERT_TRUE(again.append(reading(6)).ok);
    const auto rest = drain(again);
    ASSERT_EQ(seqs(rest), (std::vector<qint64>{4, 5, 6}));
    EXPECT_EQ(readingNumber(rest[0]), 4);
    EXPECT_EQ(readingNumber(rest[2]), 6);
    // An acknowledgement from before (a late PUBACK) changes nothing.
    again.acknowledge(2);
    EXPECT_EQ(again.acknowledged(), 3);
}

TEST_F(MqttOutboxTest, EverythingAcknowledgedStillLeavesTheNumbersToTheNextRun)
{
    {
        MqttOutbox box(folder(), MqttOutbox::DefaultCapacity, 3);
        ASSERT_TRUE(box.open().ok);
        for (int i = 1; i <= 7; ++i)
            box.append(reading(i));
        box.acknowledge(7);
        EXPECT_EQ(box.waiting(), 0);
        // Only the last segment stays.
        EXPECT_EQ(segments(), QStringList{QStringLiteral("000000000007.jsonl")});
    }
    MqttOutbox again(folder(), MqttOutbox::DefaultCapacity, 3);
    ASSERT_TRUE(again.open().ok);
    EXPECT_EQ(again.waiting(), 0);
    again.append(reading(8));
    EXPECT_EQ(seqs(drain(again)), std::vector<qint64>{8});
}

TEST_F(MqttOutboxTest, SegmentsGoOnceAllTheirReadingsAreAcknowledged)
{
    MqttOutbox box(folder(), MqttOutbox::DefaultCapacity, 3);
    ASSERT_TRUE(box.open().ok);
    for (int i = 1; i <= 10; ++i)
        box.append(reading(i));
    EXPECT_EQ(segments().size(), 4);
    // Read across the segment boundaries in odd batches.
    for (int batch : {1, 2, 4, 100}) {
        std::vector<qint64> expected(10);
        std::iota(expected.begin(), expected.end(), 1);
        EXPECT_EQ(seqs(drain(box, 0, batch)), expected) << batch;
    }
    box.acknowledge(7);
    EXPECT_EQ(segments(), (QStringList{QStringLiteral("000000000007.jsonl"),
                                       QStringLiteral("000000000010.jsonl")}));
    EXPECT_EQ(seqs(drain(box)), (std::vector<qint64>{8, 9, 10}));
    // Reading on from a point the link had already passed.
    EXPECT_EQ(seqs(box.entriesAfter(8, 5)), (std::vector<qint64>{9, 10}));
}

TEST_F(MqttOutboxTest, ALastLineTornByAPowerCutIsCutAndItsNumberGivenAgain)
{
    {
        MqttOutbox box(folder());
        ASSERT_TRUE(box.open().ok);
        for (int i = 1; i <= 3; ++i)
            box.append(reading(i));
    }
    {
        QFile last(lastSegment());
        ASSERT_TRUE(last.open(QIODevice::Append));
        last.write("4 {\"time\":\"2024-12-03T09:0");
    }
    MqttOutbox box(folder());
    ASSERT_TRUE(box.open().ok);
    EXPECT_EQ(box.waiting(), 3);
    box.append(reading(40));
    const auto all = drain(box);
    ASSERT_EQ(seqs(all), (std::vector<qint64>{1, 2, 3, 4}));
    EXPECT_EQ(readingNumber(all[3]), 40);
    QFile last(lastSegment());
    ASSERT_TRUE(last.open(QIODevice::ReadOnly));
    EXPECT_EQ(last.readAll().count('\n'), 4);
}

TEST_F(MqttOutboxTest, ATornStateSlotFallsBackToTheOtherAndNeverLosesAReading)
{
    {
        MqttOutbox box(folder());
        ASSERT_TRUE(box.open().ok);
        for (int i = 1; i <= 6; ++i)
            box.append(reading(i));
        box.acknowledge(2); // one slot
        box.acknowledge(4); // the other
    }
    const QString state = QDir(folder()).filePath(QStringLiteral("state"));
    auto damage = [&](qint64 offset) {
        QFile f(state);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(offset);
        f.write("9");
    };
    // The newer slot is torn: the older point holds, so 3 and 4 go again.
    damage(64);
    {
        MqttOutbox box(folder());
        ASSERT_TRUE(box.open().ok);
        EXPECT_EQ(box.acknowledged(), 2);
        EXPECT_EQ(seqs(drain(box)), (std::vector<qint64>{3, 4, 5, 6}));
    }
    // Both torn: everything on disk goes again.
    damage(0);
    MqttOutbox box(folder());
    ASSERT_TRUE(box.open().ok);
    EXPECT_EQ(box.acknowledged(), 0);
    EXPECT_EQ(seqs(drain(box)).size(), 6u);
}

TEST_F(MqttOutboxTest, PastItsCapacityTheOldestAreDroppedAndCounted)
{
    {
        MqttOutbox box(folder(), 5, 3);
        ASSERT_TRUE(box.open().ok);
        for (int i = 1; i <= 8; ++i)
            box.append(reading(i));
        EXPECT_EQ(box.waiting(), 5);
        EXPECT_EQ(box.dropped(), 3);
        EXPECT_EQ(seqs(drain(box)), (std::vector<qint64>{4, 5, 6, 7, 8}));
    }
    MqttOutbox again(folder(), 5, 3);
    ASSERT_TRUE(again.open().ok);
    EXPECT_EQ(again.dropped(), 3);
    EXPECT_EQ(again.waiting(), 5);
}

TEST_F(MqttOutboxTest, AFolderThatCannotBeWrittenKeepsReadingsInMemoryUntilItCan)
{
    // A plain file where the folder belongs (permissions do not stop root).
    QFile blocker(folder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    MqttOutbox box(folder());
    EXPECT_FALSE(box.open().ok);
    EXPECT_FALSE(box.append(reading(1)).ok);
    const Outcome second = box.append(reading(2));
    EXPECT_FALSE(second.ok);
    EXPECT_TRUE(second.reason.contains(QStringLiteral("in the way"))) << qPrintable(second.reason);
    EXPECT_EQ(box.problem(), second.reason);
    EXPECT_EQ(box.waiting(), 2);
    EXPECT_TRUE(box.entriesAfter(0, 10).empty());

    ASSERT_TRUE(QFile::remove(folder()));
    EXPECT_TRUE(box.append(reading(3)).ok);
    EXPECT_TRUE(box.problem().isEmpty());
    const auto all = drain(box);
    ASSERT_EQ(seqs(all), (std::vector<qint64>{1, 2, 3}));
    EXPECT_EQ(readingNumber(all[0]), 1);
    EXPECT_EQ(readingNumber(all[2]), 3);
}

// The cycle appends while the link's thread reads and acknowledges: every
// reading is read once, in order.
TEST_F(MqttOutboxTest, AppendingAndSendingAtOnceLoseAndRepeatNothing)
{
    constexpr int Count = 3000;
    MqttOutbox box(folder(), MqttOutbox::DefaultCapacity, 100);
    ASSERT_TRUE(box.open().ok);
    std::atomic<bool> done{false};
    std::vector<int> received;
    std::thread link([&] {
        qint64 after = 0;
        for (;;) {
            const bool finished = done.load();
            const auto some = box.entriesAfter(after, 7);
            for (const auto &e : some) {
                received.push_back(readingNumber(e));
                after = e.seq;
            }
            if (!some.empty())
                box.acknowledge(after);
            if (some.empty() && finished)
                return;
            if (some.empty())
                std::this_thread::yield();
        }
    });
    for (int i = 1; i <= Count; ++i)
        box.append(reading(i));
    done = true;
    link.join();
    ASSERT_EQ(received.size(), size_t(Count));
    for (int i = 0; i < Count; ++i)
        ASSERT_EQ(received[size_t(i)], i + 1);
    EXPECT_EQ(box.waiting(), 0);
}

} // namespace
