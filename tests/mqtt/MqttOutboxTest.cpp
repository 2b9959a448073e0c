/*
 * Tests MqttOutbox, which keeps numbered readings in a folder of segment files plus a state file
 * and its copy, while a producer appends and a link reads with entriesAfter and acknowledges. The
 * helpers build readings whose first value equals their number, read that value back from a
 * payload, and drain an outbox in batches without acknowledging. Each test gets a fresh temporary
 * directory, and many close one box in a scope and open another on the same folder to check what
 * survives a restart. Failures are staged with a plain file where the folder belongs, a read-only
 * folder, a link to /dev/full or a small tmpfs, and the tests check that readings then wait in
 * memory and keep their numbers.
 */
#include "mqtt/MqttOutbox.h"

#include "mqtt/ReadOnlyFolder.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <atomic>
#include <cerrno>
#include <functional>
#include <gtest/gtest.h>
#include <numeric>
#include <sys/mount.h>
#include <thread>
#include <unistd.h>

namespace {

ReadingMessage reading(int i)
{
    // Each i gives a distinct reading: the time moves 10 seconds per step and the first value is i
    // itself, so reading(3) is 09:07:30 with values 3, 3.5, none, -3; readingNumber relies on that
    // first value.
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
    // Also checks that the payload's own "seq" field agrees with the entry's seq, so a line that
    // survived under the wrong number fails here.
    const QJsonObject o = QJsonDocument::fromJson(entry.payload).object();
    EXPECT_EQ(o.value(QStringLiteral("seq")).toInteger(), entry.seq) << entry.payload.constData();
    // Gives -1 when the first value is absent or not a whole number.
    return o.value(QStringLiteral("values")).toArray().at(0).toInt(-1);
}

std::vector<qint64> seqs(const std::vector<MqttOutbox::Entry> &entries)
{
    // Only the numbers, so EXPECT_EQ can compare order and gaps in one go.
    std::vector<qint64> out;
    for (const auto &e : entries)
        out.push_back(e.seq);
    return out;
}

// Everything after `after`, read in batches of `batch` as the link reads it.
std::vector<MqttOutbox::Entry> drain(MqttOutbox &box, qint64 after = 0, int batch = 2)
{
    std::vector<MqttOutbox::Entry> all;
    // Each call asks for at most `batch` entries numbered above `after` and moves on from the last
    // one returned; the first empty answer ends it. Nothing is acknowledged, so draining twice
    // gives the same entries.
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
    // The folder is not created here: open() has to make it, and a test can put a plain file at
    // this path instead.
    QString folder() const { return QDir(m_dir.path()).filePath(QStringLiteral("outbox")); }
    QStringList segments() const
    {
        // The names are zero-padded numbers, so sorting by name sorts by seq.
        return QDir(folder()).entryList({QStringLiteral("*.jsonl")}, QDir::Files, QDir::Name);
    }
    // The newest segment, the one appends go to.
    QString lastSegment() const { return QDir(folder()).filePath(segments().constLast()); }

    // Removed with the fixture, so every test starts from an empty directory.
    QTemporaryDir m_dir;
};

TEST_F(MqttOutboxTest, ReadingsWaitInOrderUntilAcknowledgedAndSurviveARestart)
{
    {
        // The inner scope destroys this box before `again` opens the same folder.
        MqttOutbox box(folder());
        ASSERT_TRUE(box.open().ok);
        for (int i = 1; i <= 5; ++i)
            ASSERT_TRUE(box.append(reading(i)).ok);
        EXPECT_EQ(box.waiting(), 5);
        const auto all = drain(box);
        ASSERT_EQ(seqs(all), (std::vector<qint64>{1, 2, 3, 4, 5}));
        // A reading's payload is its json() made with the number it was given.
        EXPECT_EQ(all[0].payload, reading(1).json(1));
        // Acknowledging 3 leaves 4 and 5 waiting.
        box.acknowledge(3);
        EXPECT_EQ(box.waiting(), 2);
        EXPECT_TRUE(box.sync().ok);
    }
    // The next run takes up where this one stopped; numbers never repeat.
    MqttOutbox again(folder());
    // The acknowledged point 3 comes back from the state file, and the next number follows the
    // last one on disk.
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
        // Three readings per segment: 1-3, 4-6 and 7.
        MqttOutbox box(folder(), MqttOutbox::DefaultCapacity, 3);
        ASSERT_TRUE(box.open().ok);
        for (int i = 1; i <= 7; ++i)
            box.append(reading(i));
        // Acknowledging everything removes the full segments but keeps the last, whose name still
        // tells the next run where numbering stands.
        box.acknowledge(7);
        EXPECT_EQ(box.waiting(), 0);
        // Only the last segment stays.
        EXPECT_EQ(segments(), QStringList{QStringLiteral("000000000007.jsonl")});
    }
    MqttOutbox again(folder(), MqttOutbox::DefaultCapacity, 3);
    ASSERT_TRUE(again.open().ok);
    EXPECT_EQ(again.waiting(), 0);
    again.append(reading(8));
    // The new reading gets 8, not 1, although nothing was waiting.
    EXPECT_EQ(seqs(drain(again)), std::vector<qint64>{8});
}

TEST_F(MqttOutboxTest, SegmentsGoOnceAllTheirReadingsAreAcknowledged)
{
    MqttOutbox box(folder(), MqttOutbox::DefaultCapacity, 3);
    ASSERT_TRUE(box.open().ok);
    for (int i = 1; i <= 10; ++i)
        box.append(reading(i));
    // Ten readings at three per segment make segments starting at 1, 4, 7 and 10.
    EXPECT_EQ(segments().size(), 4);
    // Read across the segment boundaries in odd batches.
    for (int batch : {1, 2, 4, 100}) {
        std::vector<qint64> expected(10);
        std::iota(expected.begin(), expected.end(), 1);
        // Batches of 1, 2, 4 and 100 all see the same ten readings, whatever segment boundaries a
        // batch crosses.
        EXPECT_EQ(seqs(drain(box, 0, batch)), expected) << batch;
    }
    // Segments 1-3 and 4-6 are wholly acknowledged and go; 7-9 stays for 8 and 9.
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
        // A line for 4 with no end, as a power cut would leave it.
        last.write("4 {\"time\":\"2024-12-03T09:0");
    }
    MqttOutbox box(folder());
    ASSERT_TRUE(box.open().ok);
    // The torn tail does not count as waiting.
    EXPECT_EQ(box.waiting(), 3);
    box.append(reading(40));
    const auto all = drain(box);
    ASSERT_EQ(seqs(all), (std::vector<qint64>{1, 2, 3, 4}));
    // Number 4 is given again, to reading 40, since no whole line ever held it.
    EXPECT_EQ(readingNumber(all[3]), 40);
    QFile last(lastSegment());
    ASSERT_TRUE(last.open(QIODevice::ReadOnly));
    // Four line ends: the torn bytes were cut off before the new line was written.
    EXPECT_EQ(last.readAll().count('\n'), 4);
}

// The acknowledged point is in two files of two slots each; what is left of
// them counts, and without any, only the readings in the segments go again.
TEST_F(MqttOutboxTest, ALostStateSlotOrFileFallsBackToTheBestPointLeft)
{
    const QString state = QDir(folder()).filePath(QStringLiteral("state"));
    const QString copy = QDir(folder()).filePath(QStringLiteral("state.copy"));
    // Spoils the slot of `file` that holds the acknowledged point `acked`.
    auto spoil = [](const QString &file, qint64 acked) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        const QByteArray bytes = f.readAll();
        for (qint64 slot = 0; slot * 64 < bytes.size(); ++slot) {
            if (bytes.mid(slot * 64).startsWith("2 " + QByteArray::number(acked) + ' ')) {
                f.seek(slot * 64 + 2);
                f.write("9");
                return;
            }
        }
        FAIL() << "no slot for " << acked << " in " << qPrintable(file);
    };
    struct Case
    {
        // Each case sets the segment size, the damage, the point the reopened box must take up and
        // the notice it must give.
        const char *name;
        qint64 segmentEntries;
        std::function<void()> damage;
        qint64 acked;       // the point taken up
        const char *notice; // empty: none
    };
    const Case cases[] = {
        {"the newer slot of the state torn", 100, [&] { spoil(state, 4); }, 4, ""},
        {"the newer slot of both torn", 100, [&] { spoil(state, 4), spoil(copy, 4); }, 2, ""},
        {"every slot of both torn", 100,
         [&] { spoil(state, 4), spoil(copy, 4), spoil(state, 2), spoil(copy, 2); }, 0,
         "the outbox's state file was damaged: readings after 0 may reach the broker a second "
         "time"},
        {"the state deleted", 100, [&] { QFile::remove(state); }, 4,
         "the outbox's state file was missing; its copy was used"},
        {"the state torn, the copy whole", 100, [&] { spoil(state, 4), spoil(state, 2); }, 4,
         "the outbox's state file was damaged; its copy was used"},
        {"both deleted", 100, [&] { QFile::remove(state), QFile::remove(copy); }, 0,
         "the outbox's state file was missing: readings after 0 may reach the broker a second "
         "time"},
        // 1-3 went with the first segment: only 4 can go twice.
        {"both deleted, a segment gone", 3, [&] { QFile::remove(state), QFile::remove(copy); }, 3,
         "the outbox's state file was missing: readings after 3 may reach the broker a second "
         "time"},
        // An outbox of before the copy.
        {"the copy deleted", 100, [&] { QFile::remove(copy); }, 4, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(folder()).removeRecursively();
        {
            // Every case writes readings 1-6 and acknowledges 2 and then 4, so each file ends up
            // with a slot holding 2 and a newer one holding 4.
            MqttOutbox box(folder(), MqttOutbox::DefaultCapacity, c.segmentEntries);
            ASSERT_TRUE(box.open().ok);
            for (int i = 1; i <= 6; ++i)
                box.append(reading(i));
            box.acknowledge(2);
            box.acknowledge(4);
        }
        // Damage is done only after the box is closed, so nothing rewrites the files before the
        // reopen.
        c.damage();
        // The readings expected to go again: with the point at 2 they are 3, 4, 5 and 6.
        std::vector<qint64> rest(size_t(6 - c.acked));
        std::iota(rest.begin(), rest.end(), c.acked + 1);
        {
            MqttOutbox box(folder(), MqttOutbox::DefaultCapacity, c.segmentEntries);
            ASSERT_TRUE(box.open().ok);
            EXPECT_EQ(box.acknowledged(), c.acked);
            EXPECT_EQ(box.notice(), QString::fromUtf8(c.notice));
            EXPECT_EQ(seqs(drain(box)), rest);
            EXPECT_EQ(box.waiting(), qint64(rest.size()));
            // The last number given stays 6 whatever happened to the state.
            EXPECT_EQ(box.lastSeq(), 6);
        }
        // Both files were made whole again.
        EXPECT_TRUE(QFile::exists(copy));
        // A third open, after the second put the state back, takes up the same point and gives no
        // notice.
        MqttOutbox again(folder(), MqttOutbox::DefaultCapacity, c.segmentEntries);
        ASSERT_TRUE(again.open().ok);
        EXPECT_EQ(again.acknowledged(), c.acked);
        EXPECT_EQ(again.notice(), QString());
    }
}

// Lines can be damaged on disk after they were written; such a line is
// never sent, is counted once, and the readings around it go as usual.
TEST_F(MqttOutboxTest, ADamagedLineIsPassedOverCountedOnceAndHoldsNothingUp)
{
    // Replaces only the first place `from` occurs in the line.
    auto replaceFirst = [](QByteArray line, const QByteArray &from, const QByteArray &to) {
        return line.replace(line.indexOf(from), from.size(), to);
    };
    struct Case
    {
        const char *name;
        // The case's number picks which line is damaged and which segment holds it.
        qint64 seq;                                   // of the line damaged
        std::function<QByteArray(QByteArray)> damage; // the line with its LF
        std::vector<qint64> sent;
    };
    const Case cases[] = {
        {"a value changed, still JSON",
         3,
         [&](QByteArray l) { return replaceFirst(l, "[3,", "[8,"); },
         {1, 2, 4, 5, 6}},
        {"the JSON broken",
         3,
         [&](QByteArray l) { return replaceFirst(l, "}\n", "]\n"); },
         {1, 2, 4, 5, 6}},
        {"the seq changed",
         3,
         [&](QByteArray l) { return replaceFirst(l, "3 ", "8 "); },
         {1, 2, 4, 5, 6}},
        {"the checksum changed",
         3,
         [](QByteArray l) {
             // Lines are "seq checksum json", so for seq 3 the byte at index 2 is the checksum's
             // first hex digit; it is swapped between '0' and '1'.
             l[2] = l[2] == '0' ? '1' : '0';
             return l;
         },
         {1, 2, 4, 5, 6}},
        {"the seq unreadable",
         3,
         [&](QByteArray l) { return replaceFirst(l, "3 ", "? "); },
         {1, 2, 4, 5, 6}},
        {"zeros where the line was",
         3,
         [](QByteArray l) { return QByteArray(l.size() - 1, '\0') + '\n'; },
         {1, 2, 4, 5, 6}},
        // The rest of 3 and its line end are lost: 4 is read as part of it.
        {"torn in the middle", 3, [](QByteArray l) { return l.left(l.size() / 2); }, {1, 2, 5, 6}},
        {"the first of a segment",
         5,
         [&](QByteArray l) { return replaceFirst(l, "[5,", "[6,"); },
         {1, 2, 3, 4, 6}},
        {"the last of all",
         6,
         [&](QByteArray l) { return replaceFirst(l, "[6,", "[7,"); },
         {1, 2, 3, 4, 5}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(folder()).removeRecursively();
        {
            // Two readings per segment, so the files hold 1-2, 3-4 and 5-6.
            MqttOutbox box(folder(), MqttOutbox::DefaultCapacity, 2);
            ASSERT_TRUE(box.open().ok);
            for (int i = 1; i <= 6; ++i)
                box.append(reading(i));
        }
        // Segments 1-2, 3-4, 5-6.
        QFile file(QDir(folder()).filePath(segments().at(int((c.seq - 1) / 2))));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray bytes = file.readAll();
        file.close();
        const QByteArray start = QByteArray::number(c.seq) + ' ';
        // The line starts either at the top of the file or just after a line end followed by "seq
        // ".
        const qsizetype from = bytes.startsWith(start) ? 0 : bytes.indexOf('\n' + start) + 1;
        ASSERT_GE(from, 0);
        // The length takes in the line end, so the damage lambdas see and may drop the LF.
        const qsizetype length = bytes.indexOf('\n', from) + 1 - from;
        // The damaged line is put back in place and the file rewritten whole.
        bytes.replace(from, length, c.damage(bytes.mid(from, length)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();

        MqttOutbox box(folder(), MqttOutbox::DefaultCapacity, 2);
        ASSERT_TRUE(box.open().ok);
        // Read in batches of 1 and of 100; each skips the damaged line, and every line that is
        // sent still carries its own number.
        for (int batch : {1, 100}) {
            const auto all = drain(box, 0, batch);
            ASSERT_EQ(seqs(all), c.sent) << batch;
            for (const auto &entry : all)
                EXPECT_EQ(readingNumber(entry), entry.seq);
        }
        // Read twice, counted once.
        EXPECT_EQ(box.damaged(), 1);
        // The damaged line is not counted as waiting.
        EXPECT_EQ(box.waiting(), qint64(c.sent.size()));
        // The link acknowledges what it sent; the point goes past the
        // damaged line and the segments go.
        box.acknowledge(c.sent.back());
        EXPECT_EQ(box.acknowledged(), 6);
        EXPECT_EQ(box.waiting(), 0);
        // Only the last segment, starting at 5, is kept.
        EXPECT_EQ(segments(), QStringList{QStringLiteral("000000000005.jsonl")});
        // Its number is not given again.
        box.append(reading(7));
        EXPECT_EQ(seqs(drain(box)), std::vector<qint64>{7});
        EXPECT_EQ(box.damaged(), 1);
    }
}

// Outboxes written before lines carried a checksum: "seq json" lines and
// "acked dropped crc16" state slots.
TEST_F(MqttOutboxTest, AnOutboxOfTheEarlierFormatIsTakenUpAndItsBrokenLinesNeverSent)
{
    ASSERT_TRUE(QDir().mkpath(folder()));
    {
        // Hand-written lines of the earlier "seq json" form, with no checksum.
        QFile segment(QDir(folder()).filePath(QStringLiteral("000000000001.jsonl")));
        ASSERT_TRUE(segment.open(QIODevice::WriteOnly));
        for (int i = 1; i <= 5; ++i) {
            QByteArray json = reading(i).json(i);
            if (i == 3)
                json.chop(1); // no longer JSON
            if (i == 4)
                json = reading(i).json(9); // another reading's number
            segment.write(QByteArray::number(i) + ' ' + json + '\n');
        }
        QFile state(QDir(folder()).filePath(QStringLiteral("state")));
        ASSERT_TRUE(state.open(QIODevice::WriteOnly));
        const QByteArray text = "1 0";
        // An earlier-format slot: the point 1, nothing dropped, then the qChecksum of that text in
        // hex.
        const QByteArray slot = text + ' ' + QByteArray::number(qChecksum(text), 16);
        // Two 64-byte slots: this one padded to 63 characters and a line end, then an empty one.
        state.write(slot.leftJustified(63, ' ') + '\n' + QByteArray(63, ' ') + '\n');
    }
    {
        MqttOutbox box(folder());
        ASSERT_TRUE(box.open().ok);
        EXPECT_EQ(box.acknowledged(), 1);
        EXPECT_EQ(box.notice(), QString());
        // 3 and 4 are passed over and counted damaged; 2 and 5 go.
        EXPECT_EQ(seqs(drain(box)), (std::vector<qint64>{2, 5}));
        EXPECT_EQ(box.damaged(), 2);
        // Reading 6 is appended to the earlier-format segment in the new format.
        box.append(reading(6));
    }
    MqttOutbox box(folder());
    ASSERT_TRUE(box.open().ok);
    EXPECT_EQ(box.acknowledged(), 1);
    const auto rest = drain(box);
    ASSERT_EQ(seqs(rest), (std::vector<qint64>{2, 5, 6}));
    EXPECT_EQ(rest[2].payload, reading(6).json(6));
    // The new line carries its checksum.
    QFile segment(lastSegment());
    ASSERT_TRUE(segment.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = segment.readAll().split('\n');
    // split() leaves an empty last element after the final line end, so the new line is second
    // from the end.
    ASSERT_GE(lines.size(), 2);
    // The new line has its seq, eight lowercase hex digits, and then the JSON.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^6 [0-9a-f]{8} \\{"))
                    .match(QString::fromUtf8(lines[lines.size() - 2]))
                    .hasMatch())
        << lines[lines.size() - 2].constData();
}

TEST_F(MqttOutboxTest, PastItsCapacityTheOldestAreDroppedAndCounted)
{
    {
        // At most five waiting, three per segment.
        MqttOutbox box(folder(), 5, 3);
        ASSERT_TRUE(box.open().ok);
        for (int i = 1; i <= 8; ++i)
            box.append(reading(i));
        // Eight appended, five kept: 1-3 are dropped and counted.
        EXPECT_EQ(box.waiting(), 5);
        EXPECT_EQ(box.dropped(), 3);
        EXPECT_EQ(seqs(drain(box)), (std::vector<qint64>{4, 5, 6, 7, 8}));
    }
    MqttOutbox again(folder(), 5, 3);
    ASSERT_TRUE(again.open().ok);
    // The dropped count comes back after a restart.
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
    // A plain file stands where the folder belongs, so open fails and so does each append.
    EXPECT_FALSE(box.open().ok);
    EXPECT_FALSE(box.append(reading(1)).ok);
    const Outcome second = box.append(reading(2));
    EXPECT_FALSE(second.ok);
    // Every later append keeps reporting why, and problem() holds the same text.
    EXPECT_TRUE(second.reason.contains(QStringLiteral("in the way"))) << qPrintable(second.reason);
    EXPECT_EQ(box.problem(), second.reason);
    EXPECT_EQ(box.waiting(), 2);
    // Both readings wait in memory with the numbers 1 and 2.
    EXPECT_EQ(box.inMemory(), 2);
    // They go to the broker from memory, with the numbers they keep.
    const auto fromMemory = drain(box);
    ASSERT_EQ(seqs(fromMemory), (std::vector<qint64>{1, 2}));
    EXPECT_EQ(readingNumber(fromMemory[1]), 2);

    ASSERT_TRUE(QFile::remove(folder()));
    // With the blocker gone the next append succeeds, and the readings held in memory go to disk
    // ahead of it.
    EXPECT_TRUE(box.append(reading(3)).ok);
    EXPECT_TRUE(box.problem().isEmpty());
    EXPECT_EQ(box.inMemory(), 0);
    const auto all = drain(box);
    ASSERT_EQ(seqs(all), (std::vector<qint64>{1, 2, 3}));
    // A reading written from memory keeps the exact payload it had while only in memory.
    EXPECT_EQ(all[1].payload, fromMemory[1].payload);
    EXPECT_EQ(readingNumber(all[0]), 1);
    EXPECT_EQ(readingNumber(all[2]), 3);
}

TEST_F(MqttOutboxTest, ReadingsAcknowledgedFromMemoryAreNeverWritten)
{
    QFile blocker(folder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    {
        MqttOutbox box(folder());
        box.open();
        for (int i = 1; i <= 3; ++i)
            box.append(reading(i));
        EXPECT_EQ(seqs(drain(box)), (std::vector<qint64>{1, 2, 3}));
        // Acknowledging 2 while the readings are only in memory lets go of 1 and 2, leaving 3.
        box.acknowledge(2);
        EXPECT_EQ(box.acknowledged(), 2);
        EXPECT_EQ(box.inMemory(), 1);
        EXPECT_EQ(box.waiting(), 1);
        EXPECT_EQ(seqs(drain(box)), std::vector<qint64>{3});

        ASSERT_TRUE(QFile::remove(folder()));
        // With the folder writable, only 3 and 4 are written.
        EXPECT_TRUE(box.append(reading(4)).ok);
    }
    MqttOutbox box(folder());
    ASSERT_TRUE(box.open().ok);
    EXPECT_EQ(box.acknowledged(), 2);
    // The one segment starts at 3; 1 and 2 never reached disk.
    EXPECT_EQ(segments(), QStringList{QStringLiteral("000000000003.jsonl")});
    const auto rest = drain(box);
    ASSERT_EQ(seqs(rest), (std::vector<qint64>{3, 4}));
    EXPECT_EQ(readingNumber(rest[0]), 3);
}

// A folder that can be read but not written (a read-only mount, a folder of
// another user): what is in it still goes, and so do new readings, from
// memory; the acknowledged point is kept in memory.
TEST_F(MqttOutboxTest, AReadOnlyFolderIsStillSentFromAndNewReadingsWaitInMemory)
{
    {
        // Two per segment: 1-2 and 3; 1 is acknowledged.
        MqttOutbox box(folder(), MqttOutbox::DefaultCapacity, 2);
        ASSERT_TRUE(box.open().ok);
        for (int i = 1; i <= 3; ++i)
            box.append(reading(i));
        box.acknowledge(1);
    }
    // A line torn by a power cut, which cannot be cut off now.
    {
        QFile last(lastSegment());
        ASSERT_TRUE(last.open(QIODevice::Append));
        // A torn line in the new format, left after 3.
        last.write("4 0badc0de {\"time\":");
    }
    ReadOnlyFolder readOnly(folder());
    // The test is skipped when the folder cannot be made read-only here.
    if (!readOnly.ok())
        GTEST_SKIP() << qPrintable(readOnly.why());
    // The system's own words that are expected: the read-only-mount message when running as root,
    // otherwise permission denied.
    const QString cannot = ::geteuid() == 0 ? qt_error_string(EROFS) : qt_error_string(EACCES);

    MqttOutbox box(folder(), MqttOutbox::DefaultCapacity, 2);
    const Outcome opened = box.open();
    // Open fails, yet the acknowledged point and the readings on disk are still read.
    EXPECT_FALSE(opened.ok);
    EXPECT_TRUE(opened.reason.contains(cannot)) << qPrintable(opened.reason);
    EXPECT_EQ(box.acknowledged(), 1);
    // The torn line is passed over without being sent.
    EXPECT_EQ(seqs(drain(box)), (std::vector<qint64>{2, 3}));
    for (int i = 4; i <= 5; ++i) {
        const Outcome appended = box.append(reading(i));
        // New readings are refused on disk, with the same words, and wait in memory as 4 and 5.
        EXPECT_FALSE(appended.ok);
        EXPECT_TRUE(appended.reason.contains(cannot)) << qPrintable(appended.reason);
    }
    EXPECT_EQ(box.inMemory(), 2);
    EXPECT_EQ(box.waiting(), 4);
    auto all = drain(box);
    ASSERT_EQ(seqs(all), (std::vector<qint64>{2, 3, 4, 5}));
    EXPECT_EQ(readingNumber(all[2]), 4);

    // Acknowledging 4 covers reading 4 in memory; 5 remains.
    box.acknowledge(4);
    EXPECT_EQ(box.acknowledged(), 4);
    EXPECT_EQ(box.inMemory(), 1);
    EXPECT_EQ(box.waiting(), 1);
    EXPECT_EQ(seqs(drain(box)), std::vector<qint64>{5});

    // Writable again: 5 goes to disk with its number, the point with it.
    readOnly.undo();
    // Once the folder can be written again the next append succeeds, writing 5 to disk with its
    // number before 6.
    EXPECT_TRUE(box.append(reading(6)).ok);
    EXPECT_EQ(box.inMemory(), 0);
    all = drain(box);
    ASSERT_EQ(seqs(all), (std::vector<qint64>{5, 6}));
    EXPECT_EQ(readingNumber(all[0]), 5);
    // The torn line was dealt with without being counted damaged.
    EXPECT_EQ(box.damaged(), 0);
}

// A disk that is full: the system's own words, and the numbers given while
// the readings were only in memory are never given again.
TEST_F(MqttOutboxTest, ADiskFullIsNamedAndNumbersGivenInMemoryAreNotGivenAgain)
{
    {
        // Two per segment, so after 1 and 2 the next append opens a segment named for 3.
        MqttOutbox box(folder(), MqttOutbox::DefaultCapacity, 2);
        ASSERT_TRUE(box.open().ok);
        box.append(reading(1));
        box.append(reading(2));
        // The next segment is a device that is always full.
        ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"),
                                QDir(folder()).filePath(QStringLiteral("000000000003.jsonl"))));
        for (int i = 3; i <= 4; ++i) {
            const Outcome appended = box.append(reading(i));
            EXPECT_FALSE(appended.ok);
            // The reason gives the system's words and names the segment file.
            EXPECT_TRUE(appended.reason.contains(qt_error_string(ENOSPC)))
                << qPrintable(appended.reason);
            EXPECT_TRUE(appended.reason.contains(QStringLiteral("000000000003.jsonl")))
                << qPrintable(appended.reason);
        }
        // 3 and 4 wait only in memory.
        EXPECT_EQ(box.inMemory(), 2);
        EXPECT_EQ(seqs(drain(box)), (std::vector<qint64>{1, 2, 3, 4}));
        box.syncReadings();
    }
    // The program ended with 3 and 4 only in memory.
    ASSERT_TRUE(QFile::remove(QDir(folder()).filePath(QStringLiteral("000000000003.jsonl"))));
    MqttOutbox box(folder(), MqttOutbox::DefaultCapacity, 2);
    ASSERT_TRUE(box.open().ok);
    // On reopening, the box knows 3 and 4 were given, names them as lost, and leaves only 1 and 2
    // waiting.
    EXPECT_EQ(box.notice(), QStringLiteral("readings 3 to 4 of the last run were not on disk when "
                                           "it ended and are lost"));
    EXPECT_EQ(box.waiting(), 2);
    box.append(reading(5));
    const auto all = drain(box);
    // The next reading gets 5: 3 and 4 are not given again.
    ASSERT_EQ(seqs(all), (std::vector<qint64>{1, 2, 5}));
    box.acknowledge(5);
    EXPECT_EQ(box.waiting(), 0);
}

// A real disk filling up stops a write part-way, where QFile itself has no
// words for it: the system's are given, the line is cut back, the reading
// waits in memory until there is room.
TEST_F(MqttOutboxTest, ADiskThatFillsUpIsNamedInTheSystemsWordsAndLosesNoReading)
{
    // Mounting a tmpfs of its own needs root; elsewhere the test is skipped.
    if (::geteuid() != 0)
        GTEST_SKIP() << "a small disk of its own needs root";
    ASSERT_TRUE(QDir().mkpath(folder()));
    const QByteArray path = QFile::encodeName(folder());
    // A 64 KiB tmpfs over the folder, so the disk fills after a limited number of readings.
    if (::mount("tmpfs", path.constData(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs: " << qPrintable(qt_error_string(errno));
    // Detaches the mount however the test ends.
    const auto unmount = qScopeGuard([&] { ::umount2(path.constData(), MNT_DETACH); });

    MqttOutbox box(folder(), MqttOutbox::DefaultCapacity, 100);
    ASSERT_TRUE(box.open().ok);
    Outcome appended;
    int count = 0;
    // Appends until one fails, with 10,000 as a bound; `count` ends as the number of the reading
    // that failed.
    while (count < 10'000 && (appended = box.append(reading(++count))).ok) {
    }
    ASSERT_FALSE(appended.ok);
    EXPECT_TRUE(appended.reason.contains(qt_error_string(ENOSPC))) << qPrintable(appended.reason);
    // The reading that failed waits in memory.
    EXPECT_EQ(box.inMemory(), 1);
    std::vector<qint64> expected(static_cast<size_t>(count));
    std::iota(expected.begin(), expected.end(), 1);
    // All the readings go, in order and whole: the partly written line was cut back and its
    // reading kept.
    EXPECT_EQ(seqs(drain(box, 0, 50)), expected);
    EXPECT_EQ(box.damaged(), 0);

    // The broker takes them; the segments it had make room.
    box.acknowledge(count - 1);
    // With room again the reading in memory is written with its number, then the new one.
    EXPECT_TRUE(box.append(reading(count + 1)).ok) << qPrintable(box.problem());
    EXPECT_EQ(box.inMemory(), 0);
    const auto rest = drain(box);
    ASSERT_EQ(seqs(rest), (std::vector<qint64>{count, count + 1}));
    EXPECT_EQ(readingNumber(rest[0]), count);
}

TEST_F(MqttOutboxTest, PastTheMemoryLimitTheOldestInMemoryAreDroppedAndTheirNumbersSkipped)
{
    QFile blocker(folder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    MqttOutbox box(folder());
    box.open();
    // Two more than memory may hold while the folder cannot be written.
    const int count = int(MqttOutbox::MaxUnwritten) + 2;
    for (int i = 1; i <= count; ++i)
        box.append(reading(i));
    // The two oldest, 1 and 2, are dropped and counted, so the first waiting is 3.
    EXPECT_EQ(box.dropped(), 2);
    EXPECT_EQ(box.inMemory(), MqttOutbox::MaxUnwritten);
    EXPECT_EQ(box.waiting(), MqttOutbox::MaxUnwritten);
    EXPECT_EQ(seqs(box.entriesAfter(0, 1)), std::vector<qint64>{3});

    ASSERT_TRUE(QFile::remove(folder()));
    // Once writable, all held readings and the new one go to disk.
    box.append(reading(count + 1));
    EXPECT_EQ(box.inMemory(), 0);
    const auto all = drain(box, 0, 1000);
    // MaxUnwritten readings held in memory plus the one just appended.
    ASSERT_EQ(all.size(), size_t(MqttOutbox::MaxUnwritten + 1));
    EXPECT_EQ(all.front().seq, 3);
    EXPECT_EQ(all.back().seq, count + 1);
    EXPECT_EQ(readingNumber(all.back()), count + 1);
    box.acknowledge(all.back().seq);
    EXPECT_EQ(box.waiting(), 0);
}

// The cycle appends while the link's thread reads and acknowledges: every
// reading is read once, in order.
TEST_F(MqttOutboxTest, AppendingAndSendingAtOnceLoseAndRepeatNothing)
{
    constexpr int Count = 3000;
    MqttOutbox box(folder(), MqttOutbox::DefaultCapacity, 100);
    ASSERT_TRUE(box.open().ok);
    std::atomic<bool> done{false};
    // Only the link thread touches this vector until join.
    std::vector<int> received;
    std::thread link([&] {
        qint64 after = 0;
        for (;;) {
            // `done` is read before asking for entries: once it is seen true every append has
            // finished, so an empty answer then means all were read. Reading it after the call
            // could end the thread with readings left.
            const bool finished = done.load();
            const auto some = box.entriesAfter(after, 7);
            for (const auto &e : some) {
                received.push_back(readingNumber(e));
                after = e.seq;
            }
            // Acknowledges after each batch, so segments go while appends go on.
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
    // Set only after the last append has returned.
    done = true;
    link.join();
    ASSERT_EQ(received.size(), size_t(Count));
    for (int i = 0; i < Count; ++i)
        ASSERT_EQ(received[size_t(i)], i + 1);
    EXPECT_EQ(box.waiting(), 0);
}

// Alarm events, say: a message of its own, made with the seq it is given,
// that need not carry that seq where a reading does.
class MqttOutboxOwnMessages : public MqttOutboxTest
{
protected:
    // A Payload is called with the seq it is given and returns the bytes; this one records the
    // event number and that seq.
    static MqttOutbox::Payload event(int i)
    {
        return [i](qint64 seq) {
            return "{\"event\":" + QByteArray::number(i) + ",\"given\":" + QByteArray::number(seq) +
                   '}';
        };
    }
    // The payload that event(i) makes for a given seq, for comparing.
    static QByteArray eventJson(int i, qint64 seq) { return event(i)(seq); }
    static std::vector<QByteArray> payloads(const std::vector<MqttOutbox::Entry> &entries)
    {
        std::vector<QByteArray> out;
        for (const auto &e : entries)
            out.push_back(e.payload);
        return out;
    }
    // Names this outbox in its messages: what it is called, then one item and many, as in the
    // problem and notice texts below.
    const MqttOutbox::Words words{QStringLiteral("event outbox"), QStringLiteral("event"),
                                  QStringLiteral("events")};
};

TEST_F(MqttOutboxOwnMessages, AreMadeWithTheirSeqFromMemoryFromDiskAndAfterARestart)
{
    const std::vector<QByteArray> expected{eventJson(10, 1), eventJson(20, 2), eventJson(30, 3)};
    {
        QFile blocker(folder());
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        MqttOutbox box(folder(), MqttOutbox::DefaultCapacity, 2, words);
        EXPECT_FALSE(box.open().ok);
        // The problem text uses this outbox's own name.
        EXPECT_TRUE(box.problem().contains(QStringLiteral("cannot create the event outbox folder")))
            << qPrintable(box.problem());
        box.append(event(10));
        box.append(event(20));
        EXPECT_EQ(box.inMemory(), 2);
        // From memory, each made with its own seq.
        EXPECT_EQ(payloads(drain(box)), (std::vector<QByteArray>{expected[0], expected[1]}));

        ASSERT_TRUE(QFile::remove(folder()));
        // The blocker removed, the events in memory go to disk before 30.
        ASSERT_TRUE(box.append(event(30)).ok);
        EXPECT_EQ(box.inMemory(), 0);
        EXPECT_EQ(payloads(drain(box)), expected);
        box.acknowledge(1);
    }
    // Their lines check without a "seq" in the JSON; two segments of them.
    EXPECT_EQ(segments().size(), 2);
    MqttOutbox again(folder(), MqttOutbox::DefaultCapacity, 2, words);
    ASSERT_TRUE(again.open().ok);
    // The lines pass their checks though the JSON holds no "seq" field.
    EXPECT_EQ(again.damaged(), 0);
    EXPECT_EQ(payloads(drain(again)), (std::vector<QByteArray>{expected[1], expected[2]}));
    again.append(event(40));
    // The next event is numbered 4, and reading on from 3 gives it.
    EXPECT_EQ(seqs(drain(again, 3)), (std::vector<qint64>{4}));
}

TEST_F(MqttOutboxOwnMessages, AreNamedInTheirOwnWordsOnTheNotice)
{
    const QString state = QDir(folder()).filePath(QStringLiteral("state"));
    const QString copy = QDir(folder()).filePath(QStringLiteral("state.copy"));
    {
        MqttOutbox box(folder(), MqttOutbox::DefaultCapacity, MqttOutbox::DefaultSegmentEntries,
                       words);
        ASSERT_TRUE(box.open().ok);
        for (int i = 1; i <= 3; ++i)
            box.append(event(i));
        box.acknowledge(1);
    }
    ASSERT_TRUE(QFile::remove(state));
    ASSERT_TRUE(QFile::remove(copy));
    // Both state files are removed, so the point falls back to 0.
    MqttOutbox box(folder(), MqttOutbox::DefaultCapacity, MqttOutbox::DefaultSegmentEntries, words);
    ASSERT_TRUE(box.open().ok);
    // The notice uses the outbox's own words: its name and its word for many.
    EXPECT_EQ(box.notice(), QStringLiteral("the event outbox's state file was missing: events "
                                           "after 0 may reach the broker a second time"));
    // With the point at 0, all three events go again.
    EXPECT_EQ(seqs(drain(box)), (std::vector<qint64>{1, 2, 3}));
}

} // namespace
