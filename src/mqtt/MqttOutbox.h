#pragma once

#include "core/Outcome.h"
#include "mqtt/ReadingMessage.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

// Readings on their way to the broker, kept on disk until it has taken them,
// so that a broker away for a day, or a restart meanwhile, loses none.
//
// A folder of segment files, each named after the number (seq) of its first
// reading and holding up to `segmentEntries` lines "seq json", written in
// order by append(); and a small state file with the last reading the broker
// acknowledged and the count of readings dropped. A segment goes once every
// reading in it is acknowledged. Past `capacity` waiting readings the oldest
// are dropped and counted.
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

    explicit MqttOutbox(QString folder, qint64 capacity = DefaultCapacity,
                        qint64 segmentEntries = DefaultSegmentEntries);
    ~MqttOutbox();
    MqttOutbox(const MqttOutbox &) = delete;
    MqttOutbox &operator=(const MqttOutbox &) = delete;

    // Takes up what an earlier run left: the acknowledged point, the readings
    // after it, the last seq given. A last line torn by a power cut is cut
    // off. A failure is also kept as problem().
    Outcome open();

    // The reading gets the next seq and goes to the end. When the folder
    // cannot be written it waits in memory and goes with the next append
    // that can be written; the failure is returned and kept as problem().
    Outcome append(const ReadingMessage &message);

    // Up to `max` readings after seq `after` (and after the acknowledged
    // point), oldest first.
    std::vector<Entry> entriesAfter(qint64 after, int max);
    // The broker has every reading up to `seq`.
    void acknowledge(qint64 seq);
    // The appended lines and the acknowledged point go to the device.
    Outcome sync();
    // Only the appended lines (before they are sent).
    Outcome syncReadings();

    // Readings not acknowledged yet, on disk or in memory.
    qint64 waiting() const;
    // Readings dropped because too many were waiting, in all runs.
    qint64 dropped() const;
    qint64 acknowledged() const;
    qint64 lastSeq() const;
    // Why the last append could not be written; empty when it was.
    QString problem() const;
    QString folder() const { return m_folder; }

private:
    Outcome syncFiles(bool withState);
    struct Cursor
    {
        qint64 segment = -1; // first seq of the segment being read
        qint64 offset = 0;   // where its next line starts
        qint64 nextSeq = 0;  // the seq expected there
    };

    QString segmentPath(qint64 firstSeq) const;
    Outcome ensureFolder();
    Outcome writeUnwritten();
    Outcome startSegment(qint64 firstSeq);
    void dropBeyondCapacity();
    void removeDone();
    void writeState();
    Outcome readState();
    void recoverLastSegment();
    qint64 waitingLocked() const;
    bool openReader(qint64 segment);

    const QString m_folder;
    const qint64 m_capacity;
    const qint64 m_segmentEntries;

    mutable std::mutex m_mutex;
    std::vector<qint64> m_segments;  // first seqs, ascending
    std::unique_ptr<QFile> m_writer; // the last segment, for appending
    qint64 m_writerEntries = 0;
    std::unique_ptr<QFile> m_state;
    int m_stateSlot = 0;
    bool m_stateDirty = false;
    bool m_writerDirty = false;
    std::unique_ptr<QFile> m_reader;
    Cursor m_cursor;
    qint64 m_acked = 0;
    qint64 m_dropped = 0;
    qint64 m_lastSeq = 0;
    std::deque<ReadingMessage> m_unwritten;
    QString m_problem;
};
