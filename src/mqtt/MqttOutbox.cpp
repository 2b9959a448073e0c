#include "mqtt/MqttOutbox.h"

#include "core/DurableFile.h"

#include <QDir>
#include <algorithm>
#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

const QString StateName = QStringLiteral("state");
const QString SegmentSuffix = QStringLiteral(".jsonl");
// Each state slot is one line of this many bytes, written in one piece; the
// two slots are written in turn, so a write torn by a power cut leaves the
// other one whole.
constexpr qint64 StateSlotSize = 64;
constexpr qint64 ReadPiece = 64 * 1024;

QByteArray stateText(qint64 acked, qint64 dropped)
{
    return QByteArray::number(acked) + ' ' + QByteArray::number(dropped);
}

quint16 checksum(const QByteArray &text)
{
    return qChecksum(QByteArrayView(text));
}

// A slot: "acked dropped checksum", blanks, LF.
bool readSlot(const QByteArray &slot, qint64 &acked, qint64 &dropped)
{
    if (slot.size() != StateSlotSize || !slot.endsWith('\n'))
        return false;
    const QList<QByteArray> parts = slot.trimmed().split(' ');
    if (parts.size() != 3)
        return false;
    bool okA = false, okD = false, okC = false;
    const qint64 a = parts[0].toLongLong(&okA);
    const qint64 d = parts[1].toLongLong(&okD);
    const uint c = parts[2].toUInt(&okC, 16);
    if (!okA || !okD || !okC || a < 0 || d < 0 || c != checksum(stateText(a, d)))
        return false;
    acked = a;
    dropped = d;
    return true;
}

// "seq json" -> seq; 0 when the line does not start with one.
qint64 lineSeq(QByteArrayView line, qsizetype *space = nullptr)
{
    const qsizetype blank = line.indexOf(' ');
    if (blank <= 0)
        return 0;
    bool ok = false;
    const qint64 seq = line.first(blank).toLongLong(&ok);
    if (space)
        *space = blank;
    return ok && seq > 0 ? seq : 0;
}

} // namespace

MqttOutbox::MqttOutbox(QString folder, qint64 capacity, qint64 segmentEntries)
    : m_folder(std::move(folder)), m_capacity(std::max<qint64>(1, capacity)),
      m_segmentEntries(std::max<qint64>(1, segmentEntries))
{
}

MqttOutbox::~MqttOutbox() = default;

QString MqttOutbox::segmentPath(qint64 firstSeq) const
{
    return QDir(m_folder).filePath(QString::number(firstSeq).rightJustified(12, QLatin1Char('0')) +
                                   SegmentSuffix);
}

Outcome MqttOutbox::ensureFolder()
{
    return DurableFile::makeFolder(m_folder, QStringLiteral("outbox"));
}

Outcome MqttOutbox::open()
{
    std::lock_guard lock(m_mutex);
    Outcome opened = ensureFolder();
    if (opened.ok)
        opened = readState();
    if (!opened.ok) {
        m_problem = opened.reason;
        return opened;
    }
    const QStringList names =
        QDir(m_folder).entryList({QStringLiteral("*") + SegmentSuffix}, QDir::Files);
    m_segments.clear();
    for (const QString &name : names) {
        bool ok = false;
        const qint64 first = name.chopped(SegmentSuffix.size()).toLongLong(&ok);
        if (ok && first > 0)
            m_segments.push_back(first);
    }
    std::sort(m_segments.begin(), m_segments.end());
    recoverLastSegment();
    removeDone();
    dropBeyondCapacity();
    m_problem.clear();
    return Outcome::success();
}

Outcome MqttOutbox::readState()
{
    m_state = std::make_unique<QFile>(QDir(m_folder).filePath(StateName));
    if (!m_state->open(QIODevice::ReadWrite | QIODevice::Unbuffered)) {
        const QString reason = m_state->errorString();
        m_state.reset();
        return Outcome::failure(
            QStringLiteral("cannot open %1: %2")
                .arg(QDir::toNativeSeparators(m_folder + QLatin1Char('/') + StateName), reason));
    }
    const QByteArray bytes = m_state->read(2 * StateSlotSize);
    qint64 best = -1;
    for (int slot = 0; slot < 2; ++slot) {
        qint64 acked = 0, dropped = 0;
        if (readSlot(bytes.mid(slot * StateSlotSize, StateSlotSize), acked, dropped) &&
            acked > best) {
            best = acked;
            m_acked = acked;
            m_dropped = dropped;
            // The next write goes to the other slot, keeping this one whole.
            m_stateSlot = 1 - slot;
        }
    }
    return Outcome::success();
}

void MqttOutbox::recoverLastSegment()
{
    m_writer.reset();
    m_writerEntries = 0;
    m_lastSeq = m_acked;
    while (!m_segments.empty()) {
        const qint64 first = m_segments.back();
        QFile file(segmentPath(first));
        if (!file.open(QIODevice::ReadWrite)) {
            m_segments.pop_back();
            continue;
        }
        QByteArray bytes = file.readAll();
        // Each line went to the system in one write; a line without its end
        // is one the system never finished (a power cut), never sent.
        const qsizetype end = bytes.lastIndexOf('\n') + 1;
        if (end < bytes.size()) {
            file.resize(end);
            bytes.truncate(end);
        }
        const qint64 lines = bytes.count('\n');
        if (lines == 0) {
            // Nothing in it: the next reading starts it again.
            file.close();
            if (m_segments.size() > 1) {
                QFile::remove(segmentPath(first));
                m_segments.pop_back();
                continue;
            }
            m_lastSeq = std::max(m_acked, first - 1);
        } else {
            const qsizetype lastStart = end >= 2 ? bytes.lastIndexOf('\n', end - 2) + 1 : 0;
            const qint64 seq = lineSeq(QByteArrayView(bytes).sliced(lastStart));
            m_lastSeq = std::max(m_acked, seq > 0 ? seq : first + lines - 1);
        }
        file.close();
        if (lines < m_segmentEntries) {
            m_writer = std::make_unique<QFile>(segmentPath(first));
            if (m_writer->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
                m_writerEntries = lines;
            else
                m_writer.reset();
        }
        return;
    }
}

Outcome MqttOutbox::startSegment(qint64 firstSeq)
{
    m_writer = std::make_unique<QFile>(segmentPath(firstSeq));
    if (!m_writer->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        const QString reason = m_writer->errorString();
        m_writer.reset();
        return Outcome::failure(QStringLiteral("cannot open %1: %2")
                                    .arg(QDir::toNativeSeparators(segmentPath(firstSeq)), reason));
    }
    m_writerEntries = 0;
    if (m_segments.empty() || m_segments.back() != firstSeq)
        m_segments.push_back(firstSeq);
    return Outcome::success();
}

Outcome MqttOutbox::append(const ReadingMessage &message)
{
    std::lock_guard lock(m_mutex);
    m_unwritten.push_back(message);
    if (qsizetype(m_unwritten.size()) > MaxUnwritten) {
        m_unwritten.pop_front();
        ++m_dropped;
        writeState();
    }
    const Outcome written = writeUnwritten();
    dropBeyondCapacity();
    m_problem = written.ok ? QString() : written.reason;
    return written;
}

Outcome MqttOutbox::writeUnwritten()
{
    while (!m_unwritten.empty()) {
        if (const Outcome folder = ensureFolder(); !folder.ok)
            return folder;
        if (!m_state) {
            if (const Outcome state = readState(); !state.ok)
                return state;
        }
        if (!m_writer || m_writerEntries >= m_segmentEntries) {
            if (const Outcome started = startSegment(m_lastSeq + 1); !started.ok)
                return started;
        }
        const qint64 count =
            std::min<qint64>(m_segmentEntries - m_writerEntries, qint64(m_unwritten.size()));
        QByteArray lines;
        qint64 seq = m_lastSeq;
        for (qint64 i = 0; i < count; ++i) {
            ++seq;
            lines += QByteArray::number(seq) + ' ' + m_unwritten[size_t(i)].json(seq) + '\n';
        }
        const qint64 before = m_writer->size();
        if (m_writer->write(lines) != lines.size()) {
            const QString reason = m_writer->errorString();
            // Whatever part reached the file goes again, whole, next time.
            m_writer->resize(before);
            return Outcome::failure(
                QStringLiteral("cannot write %1: %2")
                    .arg(QDir::toNativeSeparators(m_writer->fileName()), reason));
        }
        m_lastSeq = seq;
        m_writerEntries += count;
        m_writerDirty = true;
        m_unwritten.erase(m_unwritten.begin(), m_unwritten.begin() + qsizetype(count));
    }
    return Outcome::success();
}

qint64 MqttOutbox::waitingLocked() const
{
    return m_lastSeq - m_acked + qint64(m_unwritten.size());
}

void MqttOutbox::dropBeyondCapacity()
{
    qint64 excess = waitingLocked() - m_capacity;
    if (excess <= 0)
        return;
    const qint64 fromDisk = std::min(excess, m_lastSeq - m_acked);
    m_acked += fromDisk;
    m_dropped += fromDisk;
    excess -= fromDisk;
    for (; excess > 0 && !m_unwritten.empty(); --excess) {
        m_unwritten.pop_front();
        ++m_dropped;
    }
    writeState();
    removeDone();
}

void MqttOutbox::writeState()
{
    if (!m_state)
        return;
    const QByteArray text = stateText(m_acked, m_dropped);
    QByteArray slot = text + ' ' + QByteArray::number(checksum(text), 16);
    slot = slot.leftJustified(StateSlotSize - 1, ' ') + '\n';
    if (m_state->seek(m_stateSlot * StateSlotSize) && m_state->write(slot) == slot.size()) {
        m_stateSlot = 1 - m_stateSlot;
        m_stateDirty = true;
    }
}

void MqttOutbox::removeDone()
{
    // Every segment but the last, once its last reading is acknowledged. The
    // last one stays: it tells the next run where the numbers stand.
    bool stateOnDevice = false;
    while (m_segments.size() > 1 && m_segments[1] - 1 <= m_acked) {
        // The acknowledged point is on the device before any reading goes,
        // so a power cut cannot take the point back behind a gap.
        if (!stateOnDevice && m_state && m_stateDirty) {
            DurableFile::sync(m_state->handle());
            m_stateDirty = false;
        }
        stateOnDevice = true;
        QFile::remove(segmentPath(m_segments.front()));
        m_segments.erase(m_segments.begin());
    }
}

bool MqttOutbox::openReader(qint64 segment)
{
    m_reader = std::make_unique<QFile>(segmentPath(segment));
    m_cursor = {segment, 0, segment};
    // Unbuffered: the segment grows behind the reader's back.
    if (m_reader->open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return true;
    m_reader.reset();
    return false;
}

std::vector<MqttOutbox::Entry> MqttOutbox::entriesAfter(qint64 after, int max)
{
    std::lock_guard lock(m_mutex);
    std::vector<Entry> out;
    const qint64 from = std::max(after, m_acked) + 1;
    if (max <= 0 || from > m_lastSeq || m_segments.empty())
        return out;

    // Reading on where the last call stopped is the usual case; anything
    // else starts at the segment that holds `from`.
    if (!m_reader || m_cursor.nextSeq != from) {
        auto at = std::upper_bound(m_segments.begin(), m_segments.end(), from);
        const qint64 segment = at == m_segments.begin() ? m_segments.front() : *(at - 1);
        if (!openReader(segment))
            return out;
    }

    qint64 piece = ReadPiece;
    while (int(out.size()) < max) {
        QByteArray bytes;
        if (m_reader->seek(m_cursor.offset))
            bytes = m_reader->read(piece);
        const qsizetype end = bytes.lastIndexOf('\n') + 1;
        if (end == 0) {
            if (bytes.size() == piece) {
                // One line longer than a piece.
                piece *= 2;
                continue;
            }
            // The end of this segment: on to the next, if there is one.
            const auto next =
                std::upper_bound(m_segments.begin(), m_segments.end(), m_cursor.segment);
            if (next == m_segments.end() || !openReader(*next))
                break;
            continue;
        }
        qsizetype start = 0;
        while (start < end && int(out.size()) < max) {
            const qsizetype lf = bytes.indexOf('\n', start);
            const QByteArrayView line = QByteArrayView(bytes).sliced(start, lf - start);
            m_cursor.offset += lf + 1 - start;
            start = lf + 1;
            qsizetype blank = 0;
            const qint64 seq = lineSeq(line, &blank);
            // A line that does not read (a damaged disk) is passed over.
            if (seq == 0 || seq < from)
                continue;
            out.push_back({seq, line.sliced(blank + 1).toByteArray()});
            m_cursor.nextSeq = seq + 1;
        }
    }
    return out;
}

void MqttOutbox::acknowledge(qint64 seq)
{
    std::lock_guard lock(m_mutex);
    seq = std::min(seq, m_lastSeq);
    if (seq <= m_acked)
        return;
    m_acked = seq;
    writeState();
    removeDone();
}

Outcome MqttOutbox::sync()
{
    return syncFiles(true);
}

Outcome MqttOutbox::syncReadings()
{
    return syncFiles(false);
}

Outcome MqttOutbox::syncFiles(bool withState)
{
#ifdef Q_OS_UNIX
    // Copies of the handles, so that the wait for the device is not spent
    // holding the lock an append needs.
    int handles[2] = {-1, -1};
    {
        std::lock_guard lock(m_mutex);
        if (m_writer && m_writerDirty)
            handles[0] = ::dup(m_writer->handle());
        m_writerDirty = false;
        if (withState && m_state && m_stateDirty) {
            handles[1] = ::dup(m_state->handle());
            m_stateDirty = false;
        }
    }
    Outcome synced = Outcome::success();
    for (int handle : handles) {
        if (handle < 0)
            continue;
        // The appended bytes and the state go to the device off the
        // measuring cycle.
        const Outcome one = DurableFile::sync(handle);
        if (!one.ok && synced.ok)
            synced = one;
        ::close(handle);
    }
    return synced;
#else
    Q_UNUSED(withState);
    return Outcome::success();
#endif
}

qint64 MqttOutbox::waiting() const
{
    std::lock_guard lock(m_mutex);
    return waitingLocked();
}

qint64 MqttOutbox::dropped() const
{
    std::lock_guard lock(m_mutex);
    return m_dropped;
}

qint64 MqttOutbox::acknowledged() const
{
    std::lock_guard lock(m_mutex);
    return m_acked;
}

qint64 MqttOutbox::lastSeq() const
{
    std::lock_guard lock(m_mutex);
    return m_lastSeq;
}

QString MqttOutbox::problem() const
{
    std::lock_guard lock(m_mutex);
    return m_problem;
}
