#pragma once

#include "core/Outcome.h"
#include "mqtt/ReadingMessage.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <array>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

// Readings on their way to the broker, kept on disk until it has taken them,
// so that a broker away for a day, or a restart meanwhile, loses none. The
// alarm events have an outbox of their own, made the same way: what is said
// here of readings holds for them (Words names them in the texts).
//
// A folder of segment files, each named after the number (seq) of its first
// reading and holding up to `segmentEntries` lines, written in order by
// append(). A segment goes once every reading in it is acknowledged. Past
// `capacity` waiting readings the oldest are dropped and counted. A line is
//
//   <seq> <crc> <json>\n
//
// with <crc> the CRC-32 (the one of zip and PNG) of "<seq> <json>" (the line
// without its checksum and the blank after it), in 8 lowercase hex digits.
// A line that does not check (a byte changed, a line torn in the middle) is
// never sent: it is passed over and counted (damaged()). Lines written before
// lines carried a checksum ("<seq> <json>") are still read; of those, a line
// whose JSON does not read, or names another seq, counts as damaged.
//
// The acknowledged point is kept in two files, `state` and `state.copy`,
// written at the same moments; each holds two slots of 64 bytes, written in
// turn, so that a write torn by a power cut leaves the other one whole. A
// slot is
//
//   2 <acked> <dropped> <last> <crc>
//
// padded with blanks to 63 bytes, then a LF: the format (2), the last reading
// the broker acknowledged, the readings dropped in all runs, the last seq
// given, and the CRC-32 of the text before the blank ahead of <crc>. The
// newest whole slot of either file counts; slots of the earlier format
// ("<acked> <dropped> <crc16>") are still read. Whatever the slots say, the
// readings before the first segment left were acknowledged, so with no slot
// at all only the readings in the segments go again (notice()).
//
// A reading gets its seq when appended. When the folder cannot be written
// (read-only, the disk full) the reading waits in memory, with its seq, and
// is written with the next append that can be; meanwhile it is sent from
// memory, after the ones on disk, and once acknowledged it is never written.
// A folder that can only be read is still sent from.
//
// append() runs in the measuring cycle: one write of one line to the system,
// never a wait for the device; the publishing thread has the lines on the
// device (sync()) before it sends them. All members may be called from any
// thread.
class MqttOutbox
{
public:
    static constexpr qint64 DefaultCapacity = 1'000'000;
    static constexpr qint64 DefaultSegmentEntries = 10'000;
    // Readings kept in memory while the folder cannot be written; past this
    // the oldest of them are dropped.
    static constexpr qsizetype MaxUnwritten = 10'000;

    struct Entry
    {
        qint64 seq = 0;
        QByteArray payload; // the JSON message
    };

    // The message of the entry given this seq. Called when the entry is
    // written, and again for each sending while it waits in memory.
    using Payload = std::function<QByteArray(qint64 seq)>;

    // What the outbox holds, for the texts that tell the operator about it.
    struct Words
    {
        QString outbox = QStringLiteral("outbox");
        QString one = QStringLiteral("reading");
        QString many = QStringLiteral("readings");
    };

    explicit MqttOutbox(QString folder, qint64 capacity = DefaultCapacity,
                        qint64 segmentEntries = DefaultSegmentEntries);
    MqttOutbox(QString folder, qint64 capacity, qint64 segmentEntries, Words words);
    ~MqttOutbox();
    MqttOutbox(const MqttOutbox &) = delete;
    MqttOutbox &operator=(const MqttOutbox &) = delete;

    // Takes up what an earlier run left: the acknowledged point, the readings
    // after it, the last seq given. A last line torn by a power cut is cut
    // off. A folder that cannot be written is still read; the failure is
    // returned and kept as problem(), and new readings wait in memory.
    Outcome open();

    // The reading gets the next seq and goes to the end. When it cannot be
    // written it waits in memory and goes with the next append that can be
    // written; the failure (or one to keep the acknowledged point) is
    // returned and kept as problem().
    Outcome append(const ReadingMessage &message);
    // The same for any message: `payload` makes it once its seq is known.
    Outcome append(Payload payload);

    // Up to `max` readings after seq `after` (and after the acknowledged
    // point), oldest first: those on disk, then those in memory.
    std::vector<Entry> entriesAfter(qint64 after, int max);
    // The broker has every reading up to `seq`.
    void acknowledge(qint64 seq);
    // The appended lines and the acknowledged point go to the device.
    Outcome sync();
    // Only the appended lines (before they are sent), and the last seq given
    // when readings are sent from memory.
    Outcome syncReadings();

    // Readings not acknowledged yet, on disk or in memory.
    qint64 waiting() const;
    // Readings dropped because too many were waiting, in all runs.
    qint64 dropped() const;
    // Readings passed over in this run because their lines were damaged:
    // each damaged line counts once, never more than the seqs missing there.
    qint64 damaged() const;
    // Readings held in memory only, which a restart would lose.
    qint64 inMemory() const;
    qint64 acknowledged() const;
    qint64 lastSeq() const;
    // Why the last append could not be written; empty when it was.
    QString problem() const;
    // What open() found that the operator should know (a state file that was
    // missing or damaged, and what that means); empty when nothing.
    QString notice() const;
    QString folder() const { return m_folder; }
    const Words &words() const { return m_words; }

private:
    struct Cursor
    {
        qint64 segment = -1;    // first seq of the segment being read
        qint64 offset = 0;      // where its next line starts
        qint64 lastGood = 0;    // the seq of the last whole line before it
        qint64 damagedSeen = 0; // damaged lines since that one
    };
    struct Unwritten
    {
        qint64 seq = 0;
        Payload payload;
    };
    struct StateFile
    {
        std::unique_ptr<QFile> file; // open for writing, or null
        int slot = 0;                // the slot written next
        bool dirty = false;          // written since its last sync
    };

    QString segmentPath(qint64 firstSeq) const;
    QString statePath(int which) const;
    Outcome ensureFolder();
    Outcome openStateFiles();
    Outcome writeUnwritten();
    Outcome startSegment(qint64 firstSeq);
    void leaveWriter();
    void dropBeyondCapacity();
    void settle();
    void removeDone();
    void writeState();
    void recoverLastSegment();
    qint64 waitingLocked() const;
    void skip(qint64 first, qint64 last);
    void passSkipped();
    bool isSkipped(qint64 first, qint64 last) const;
    void noteGap(qint64 upTo);
    bool readDisk(qint64 from, int max, std::vector<Entry> &out);
    bool openReader(qint64 segment, qint64 lastGood, qint64 damagedSeen);
    Outcome syncFiles(bool withState);

    const QString m_folder;
    const qint64 m_capacity;
    const qint64 m_segmentEntries;
    const Words m_words;

    mutable std::mutex m_mutex;
    std::vector<qint64> m_segments;  // first seqs, ascending
    std::unique_ptr<QFile> m_writer; // the last segment, for appending
    qint64 m_writerFirst = 0;        // its name: the seq of its first line
    qint64 m_writerEntries = 0;
    // Segments written to and left for a new one, whose last lines are not
    // on the device yet.
    std::vector<std::unique_ptr<QFile>> m_leftSegments;
    bool m_writerDirty = false;
    std::array<StateFile, 2> m_states; // `state` and `state.copy`
    // Readings given their seq while only in memory are in the state slot,
    // to be on the device before they are sent.
    bool m_stateHoldsUnwritten = false;
    std::unique_ptr<QFile> m_reader;
    Cursor m_cursor;
    qint64 m_acked = 0;
    qint64 m_dropped = 0;
    qint64 m_damaged = 0;
    qint64 m_lastSeq = 0;  // the last seq given
    qint64 m_diskLast = 0; // the last seq in the segments
    // Seqs after the acknowledged point that have no reading to send (lines
    // found damaged, readings dropped from memory, seqs never written):
    // first -> last, apart and in order.
    std::map<qint64, qint64> m_skipped;
    std::deque<Unwritten> m_unwritten;
    QString m_problem;
    QString m_notice;
};
