#include "mqtt/MqttOutbox.h"

#include "core/Crc32.h"
#include "core/DurableFile.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cerrno>
#include <optional>
#include <tuple>
#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

const QString StateNames[2] = {QStringLiteral("state"), QStringLiteral("state.copy")};
const QString SegmentSuffix = QStringLiteral(".jsonl");
// Each state slot is one line of this many bytes, written in one piece; the
// two slots are written in turn, so a write torn by a power cut leaves the
// other one whole.
constexpr qint64 StateSlotSize = 64;
constexpr qint64 ReadPiece = 64 * 1024;
// The slots' format: 2 is the one whose lines carry a checksum.
const QByteArray StateFormat = QByteArrayLiteral("2");

QByteArray hex8(quint32 value)
{
    return QByteArray::number(value, 16).rightJustified(8, '0');
}

// Digits only, as the outbox writes numbers: no sign, no blanks.
bool readNumber(QByteArrayView text, qint64 &value)
{
    if (text.isEmpty() || text.size() > 18)
        return false;
    value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

bool readHex8(QByteArrayView text, quint32 &value)
{
    if (text.size() != 8)
        return false;
    value = 0;
    for (const char c : text) {
        int digit = 0;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else
            return false;
        value = value << 4 | quint32(digit);
    }
    return true;
}

// A line of a segment: its seq and its JSON; seq 0 when the line is damaged.
struct Line
{
    qint64 seq = 0;
    QByteArrayView json;
};

QByteArray lineFor(qint64 seq, const QByteArray &json)
{
    const QByteArray head = QByteArray::number(seq) + ' ';
    return head + hex8(Crc32::of(Crc32::of(head), json)) + ' ' + json + '\n';
}

Line readLine(QByteArrayView line)
{
    const qsizetype blank = line.indexOf(' ');
    qint64 seq = 0;
    if (blank <= 0 || !readNumber(line.first(blank), seq) || seq == 0)
        return {};
    const QByteArrayView rest = line.sliced(blank + 1);
    if (rest.startsWith('{')) {
        // A line from before lines carried a checksum: it must at least be
        // the JSON of its own seq.
        const QJsonDocument document = QJsonDocument::fromJson(rest.toByteArray());
        if (!document.isObject() ||
            document.object().value(QStringLiteral("seq")).toInteger(-1) != seq)
            return {};
        return {seq, rest};
    }
    quint32 crc = 0;
    if (rest.size() < 10 || rest[8] != ' ' || !readHex8(rest.first(8), crc))
        return {};
    const QByteArrayView json = rest.sliced(9);
    if (Crc32::of(Crc32::of(line.first(blank + 1)), json) != crc)
        return {};
    return {seq, json};
}

struct SlotValues
{
    qint64 acked = 0;
    qint64 dropped = 0;
    qint64 last = 0; // the last seq given (0 in slots of the earlier format)
};

QByteArray slotText(const SlotValues &v)
{
    const QByteArray text = StateFormat + ' ' + QByteArray::number(v.acked) + ' ' +
                            QByteArray::number(v.dropped) + ' ' + QByteArray::number(v.last);
    return (text + ' ' + hex8(Crc32::of(text))).leftJustified(StateSlotSize - 1, ' ') + '\n';
}

std::optional<SlotValues> readSlot(const QByteArray &slot)
{
    if (slot.size() != StateSlotSize || !slot.endsWith('\n'))
        return std::nullopt;
    const QByteArray trimmed = slot.trimmed();
    const QList<QByteArray> parts = trimmed.split(' ');
    SlotValues v;
    if (parts.size() == 3) {
        // The earlier format: "acked dropped checksum", a CRC-16 in hex.
        bool okA = false, okD = false, okC = false;
        v.acked = parts[0].toLongLong(&okA);
        v.dropped = parts[1].toLongLong(&okD);
        const uint c = parts[2].toUInt(&okC, 16);
        const QByteArray text = parts[0] + ' ' + parts[1];
        if (!okA || !okD || !okC || v.acked < 0 || v.dropped < 0 ||
            c != qChecksum(QByteArrayView(text)))
            return std::nullopt;
        return v;
    }
    quint32 crc = 0;
    if (parts.size() != 5 || parts[0] != StateFormat || !readNumber(parts[1], v.acked) ||
        !readNumber(parts[2], v.dropped) || !readNumber(parts[3], v.last) ||
        !readHex8(parts[4], crc))
        return std::nullopt;
    if (Crc32::of(QByteArrayView(trimmed).first(trimmed.lastIndexOf(' '))) != crc)
        return std::nullopt;
    return v;
}

struct StateFileRead
{
    bool present = false;
    bool valid = false;
    SlotValues values; // the newest of its whole slots
    int nextSlot = 0;  // the other one, written next
};

StateFileRead readStateFile(const QString &path)
{
    StateFileRead read;
    QFile file(path);
    read.present = file.exists();
    if (!file.open(QIODevice::ReadOnly))
        return read;
    const QByteArray bytes = file.read(2 * StateSlotSize);
    for (int slot = 0; slot < 2; ++slot) {
        const std::optional<SlotValues> v =
            readSlot(bytes.mid(slot * StateSlotSize, StateSlotSize));
        if (!v)
            continue;
        // All three only grow, so the newer slot is the larger.
        const auto key = [](const SlotValues &s) { return std::tie(s.acked, s.dropped, s.last); };
        if (!read.valid || key(*v) > key(read.values)) {
            read.values = *v;
            read.nextSlot = 1 - slot;
        }
        read.valid = true;
    }
    return read;
}

// The system's reason for the failed call that set `error`; QFile's own
// where errno says nothing (QFile's text after a failed unbuffered write is
// only "Unknown error").
QString systemReason(const QFileDevice &file, int error)
{
    return error != 0 ? qt_error_string(error) : file.errorString();
}

} // namespace

MqttOutbox::MqttOutbox(QString folder, qint64 capacity, qint64 segmentEntries)
    : MqttOutbox(std::move(folder), capacity, segmentEntries, Words{})
{
}

MqttOutbox::MqttOutbox(QString folder, qint64 capacity, qint64 segmentEntries, Words words)
    : m_folder(std::move(folder)), m_capacity(std::max<qint64>(1, capacity)),
      m_segmentEntries(std::max<qint64>(1, segmentEntries)), m_words(std::move(words))
{
}

MqttOutbox::~MqttOutbox() = default;

QString MqttOutbox::segmentPath(qint64 firstSeq) const
{
    return QDir(m_folder).filePath(QString::number(firstSeq).rightJustified(12, QLatin1Char('0')) +
                                   SegmentSuffix);
}

QString MqttOutbox::statePath(int which) const
{
    return QDir(m_folder).filePath(StateNames[which]);
}

Outcome MqttOutbox::ensureFolder()
{
    return DurableFile::makeFolder(m_folder, m_words.outbox);
}

Outcome MqttOutbox::open()
{
    std::lock_guard lock(m_mutex);
    const Outcome folder = ensureFolder();

    // What an earlier run left is read even where nothing can be written.
    std::array<StateFileRead, 2> found;
    SlotValues best;
    for (int i = 0; i < 2; ++i) {
        found[size_t(i)] = readStateFile(statePath(i));
        m_states[size_t(i)] = {};
        m_states[size_t(i)].slot = found[size_t(i)].nextSlot;
        if (found[size_t(i)].valid) {
            const SlotValues &v = found[size_t(i)].values;
            best = {std::max(best.acked, v.acked), std::max(best.dropped, v.dropped),
                    std::max(best.last, v.last)};
        }
    }
    m_acked = best.acked;
    m_dropped = best.dropped;
    m_skipped.clear();
    m_reader.reset();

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
    // A segment goes only once all its readings are acknowledged: whatever
    // the state says, those before the first one left were.
    if (!m_segments.empty())
        m_acked = std::max(m_acked, m_segments.front() - 1);
    m_lastSeq = std::max({m_acked, m_diskLast, best.last});

    QStringList notices;
    if (!found[0].valid) {
        const QString what =
            found[0].present ? QStringLiteral("damaged") : QStringLiteral("missing");
        if (found[1].valid)
            notices << QStringLiteral("the %1's state file was %2; its copy was used")
                           .arg(m_words.outbox, what);
        else if (m_diskLast > m_acked)
            notices << QStringLiteral("the %1's state file was %2: %3 after %4 may reach "
                                      "the broker a second time")
                           .arg(m_words.outbox, what, m_words.many)
                           .arg(m_acked);
    }
    // Numbers the last run gave to readings that are not on disk (held in
    // memory only, or lost with the power): gone, and never given again.
    const qint64 lostFrom = std::max(m_acked, m_diskLast) + 1;
    if (best.last >= lostFrom) {
        skip(lostFrom, best.last);
        passSkipped();
        notices << (best.last == lostFrom
                        ? QStringLiteral("%1 %2 of the last run was not on disk when it "
                                         "ended and is lost")
                              .arg(m_words.one)
                              .arg(lostFrom)
                        : QStringLiteral("%1 %2 to %3 of the last run were not on disk "
                                         "when it ended and are lost")
                              .arg(m_words.many)
                              .arg(lostFrom)
                              .arg(best.last));
    }
    m_notice = notices.join(QStringLiteral("; "));

    const Outcome writable = folder.ok ? openStateFiles() : folder;
    removeDone();
    dropBeyondCapacity();
    m_problem = writable.ok ? QString() : writable.reason;
    return writable;
}

Outcome MqttOutbox::openStateFiles()
{
    Outcome opened = Outcome::success();
    bool newlyOpened = false;
    for (int i = 0; i < 2; ++i) {
        StateFile &state = m_states[size_t(i)];
        if (state.file)
            continue;
        auto file = std::make_unique<QFile>(statePath(i));
        errno = 0;
        if (!file->open(QIODevice::ReadWrite | QIODevice::Unbuffered)) {
            if (opened.ok)
                opened = Outcome::failure(
                    QStringLiteral("cannot open %1: %2")
                        .arg(QDir::toNativeSeparators(statePath(i)), systemReason(*file, errno)));
            continue;
        }
        state.file = std::move(file);
        newlyOpened = true;
    }
    // Both say where things stand now (a copy that was missing too).
    if (newlyOpened)
        writeState();
    return opened;
}

void MqttOutbox::recoverLastSegment()
{
    m_writer.reset();
    m_writerEntries = 0;
    m_diskLast = 0;
    while (!m_segments.empty()) {
        const qint64 first = m_segments.back();
        // The seqs before a segment were given, whatever is left in it.
        m_diskLast = std::max(m_diskLast, first - 1);
        QFile file(segmentPath(first));
        const bool writable = file.open(QIODevice::ReadWrite);
        if (!writable && !file.open(QIODevice::ReadOnly)) {
            m_segments.pop_back();
            continue;
        }
        QByteArray bytes = file.readAll();
        // Each line went to the system in one write; a line without its end
        // is one the system never finished (a power cut), never sent.
        const qsizetype end = bytes.lastIndexOf('\n') + 1;
        if (end < bytes.size()) {
            if (writable)
                file.resize(end);
            bytes.truncate(end);
        }
        file.close();
        const qint64 lines = bytes.count('\n');
        if (lines == 0 && m_segments.size() > 1) {
            // Nothing in it: the next reading starts one again.
            if (writable)
                QFile::remove(segmentPath(first));
            m_segments.pop_back();
            continue;
        }
        // The last whole line gives the last seq; each damaged one after it
        // may have held one more.
        qint64 after = 0;
        qint64 lastGood = 0;
        for (qsizetype lineEnd = end - 1; lineEnd >= 0;) {
            const qsizetype start = lineEnd > 0 ? bytes.lastIndexOf('\n', lineEnd - 1) + 1 : 0;
            lastGood = readLine(QByteArrayView(bytes).sliced(start, lineEnd - start)).seq;
            if (lastGood > 0)
                break;
            ++after;
            lineEnd = start - 1;
        }
        m_diskLast = std::max(m_diskLast, lastGood > 0 ? lastGood + after : first + lines - 1);
        if (writable && lines < m_segmentEntries) {
            m_writer = std::make_unique<QFile>(segmentPath(first));
            if (m_writer->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
                m_writerFirst = first;
                m_writerEntries = lines;
            } else {
                m_writer.reset();
            }
        }
        return;
    }
}

void MqttOutbox::leaveWriter()
{
    // Its last lines still go to the device with the next sync.
    if (m_writer && m_writerDirty)
        m_leftSegments.push_back(std::move(m_writer));
    m_writer.reset();
    m_writerDirty = false;
    m_writerEntries = 0;
}

Outcome MqttOutbox::startSegment(qint64 firstSeq)
{
    leaveWriter();
    auto writer = std::make_unique<QFile>(segmentPath(firstSeq));
    errno = 0;
    if (!writer->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        return Outcome::failure(QStringLiteral("cannot open %1: %2")
                                    .arg(QDir::toNativeSeparators(segmentPath(firstSeq)),
                                         systemReason(*writer, errno)));
    }
    m_writer = std::move(writer);
    m_writerFirst = firstSeq;
    return Outcome::success();
}

Outcome MqttOutbox::append(const ReadingMessage &message)
{
    return append([message](qint64 seq) { return message.json(seq); });
}

Outcome MqttOutbox::append(Payload payload)
{
    std::lock_guard lock(m_mutex);
    m_unwritten.push_back({++m_lastSeq, std::move(payload)});
    const Outcome written = writeUnwritten();
    if (!m_unwritten.empty()) {
        if (qsizetype(m_unwritten.size()) > MaxUnwritten) {
            // Its number stays given: the broker may have it already.
            skip(m_unwritten.front().seq, m_unwritten.front().seq);
            m_unwritten.pop_front();
            ++m_dropped;
        }
        // The seqs given so far are kept, so that a restart gives none of
        // them again, also those of readings sent from memory.
        passSkipped();
        writeState();
        m_stateHoldsUnwritten = true;
    }
    dropBeyondCapacity();
    m_problem = written.ok ? QString() : written.reason;
    return written;
}

Outcome MqttOutbox::writeUnwritten()
{
    if (m_unwritten.empty())
        return Outcome::success();
    if (const Outcome folder = ensureFolder(); !folder.ok)
        return folder;
    // The readings may go where the acknowledged point cannot; that failure
    // is told all the same.
    const Outcome state = openStateFiles();
    while (!m_unwritten.empty()) {
        if (!m_writer || m_writerEntries >= m_segmentEntries) {
            if (const Outcome started = startSegment(m_unwritten.front().seq); !started.ok)
                return started;
        }
        const qint64 count =
            std::min<qint64>(m_segmentEntries - m_writerEntries, qint64(m_unwritten.size()));
        QByteArray lines;
        for (qint64 i = 0; i < count; ++i) {
            const Unwritten &u = m_unwritten[size_t(i)];
            lines += lineFor(u.seq, u.payload(u.seq));
        }
        const qint64 before = m_writer->size();
        errno = 0;
        if (m_writer->write(lines) != lines.size()) {
            const QString reason = systemReason(*m_writer, errno);
            const QString name = QDir::toNativeSeparators(m_writer->fileName());
            // Whatever part reached the file goes again, whole, next time,
            // into a segment opened again.
            m_writer->resize(before);
            leaveWriter();
            return Outcome::failure(QStringLiteral("cannot write %1: %2").arg(name, reason));
        }
        if (m_segments.empty() || m_segments.back() != m_writerFirst)
            m_segments.push_back(m_writerFirst);
        m_diskLast = m_unwritten[size_t(count - 1)].seq;
        m_writerEntries += count;
        m_writerDirty = true;
        m_unwritten.erase(m_unwritten.begin(), m_unwritten.begin() + qsizetype(count));
    }
    return state;
}

qint64 MqttOutbox::waitingLocked() const
{
    qint64 waiting = m_lastSeq - m_acked;
    for (const auto &[first, last] : m_skipped) {
        if (last > m_acked)
            waiting -= last - std::max(first, m_acked + 1) + 1;
    }
    return std::max<qint64>(0, waiting);
}

void MqttOutbox::skip(qint64 first, qint64 last)
{
    if (first > last)
        return;
    auto it = m_skipped.upper_bound(first);
    if (it != m_skipped.begin()) {
        const auto before = std::prev(it);
        if (before->second + 1 >= first) {
            first = before->first;
            last = std::max(last, before->second);
            it = m_skipped.erase(before);
        }
    }
    while (it != m_skipped.end() && it->first <= last + 1) {
        last = std::max(last, it->second);
        it = m_skipped.erase(it);
    }
    m_skipped.emplace(first, last);
}

bool MqttOutbox::isSkipped(qint64 first, qint64 last) const
{
    auto it = m_skipped.upper_bound(first);
    if (it == m_skipped.begin())
        return false;
    --it;
    return it->second >= last;
}

void MqttOutbox::passSkipped()
{
    // Nothing to send there: the acknowledged point moves on past them.
    while (!m_skipped.empty() && m_skipped.begin()->first <= m_acked + 1) {
        m_acked = std::max(m_acked, m_skipped.begin()->second);
        m_skipped.erase(m_skipped.begin());
    }
}

void MqttOutbox::dropBeyondCapacity()
{
    qint64 excess = waitingLocked() - m_capacity;
    if (excess <= 0)
        return;
    while (excess > 0) {
        passSkipped();
        if (m_acked >= m_lastSeq)
            break;
        const auto next = m_skipped.upper_bound(m_acked);
        const qint64 limit = next == m_skipped.end() ? m_lastSeq : next->first - 1;
        const qint64 step = std::min(excess, limit - m_acked);
        m_acked += step;
        m_dropped += step;
        excess -= step;
    }
    settle();
}

void MqttOutbox::settle()
{
    passSkipped();
    while (!m_unwritten.empty() && m_unwritten.front().seq <= m_acked)
        m_unwritten.pop_front();
    writeState();
    removeDone();
}

void MqttOutbox::writeState()
{
    const QByteArray slot = slotText({m_acked, m_dropped, m_lastSeq});
    for (StateFile &state : m_states) {
        if (!state.file)
            continue;
        if (state.file->seek(state.slot * StateSlotSize) &&
            state.file->write(slot) == slot.size()) {
            state.slot = 1 - state.slot;
            state.dirty = true;
        }
    }
}

void MqttOutbox::removeDone()
{
    // Every segment but the last, once its last reading is acknowledged. The
    // last one stays: it tells the next run where the numbers stand.
    bool stateOnDevice = false;
    while (m_segments.size() > 1 && m_segments[1] - 1 <= m_acked) {
        // The acknowledged point is on the device before any reading goes,
        // so a power cut cannot take the point back behind a gap. One file
        // holding it is enough: the best of both counts.
        if (!stateOnDevice) {
            for (StateFile &state : m_states) {
                if (state.file && state.dirty) {
                    if (DurableFile::sync(state.file->handle()).ok) {
                        state.dirty = false;
                        break;
                    }
                }
            }
        }
        stateOnDevice = true;
        const QString path = segmentPath(m_segments.front());
        QFile::remove(path);
        // Nothing in it is needed on the device any more, and an open file
        // would hold its room on the disk.
        std::erase_if(m_leftSegments, [&](const auto &file) { return file->fileName() == path; });
        if (m_reader && m_reader->fileName() == path)
            m_reader.reset();
        m_segments.erase(m_segments.begin());
    }
}

bool MqttOutbox::openReader(qint64 segment, qint64 lastGood, qint64 damagedSeen)
{
    m_reader = std::make_unique<QFile>(segmentPath(segment));
    m_cursor = {segment, 0, lastGood, damagedSeen};
    // Unbuffered: the segment grows behind the reader's back.
    if (m_reader->open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return true;
    m_reader.reset();
    return false;
}

void MqttOutbox::noteGap(qint64 upTo)
{
    // No whole line holds a seq between the last one read and `upTo`: what
    // was there is damaged (or was never written); it is passed over.
    const qint64 missing = upTo - m_cursor.lastGood;
    const qint64 damagedLines = std::exchange(m_cursor.damagedSeen, 0);
    if (missing <= 0)
        return;
    const qint64 first = std::max(m_cursor.lastGood, m_acked) + 1;
    if (first > upTo || isSkipped(first, upTo))
        return;
    skip(first, upTo);
    m_damaged += std::min(damagedLines, missing);
}

bool MqttOutbox::readDisk(qint64 from, int max, std::vector<Entry> &out)
{
    // Reading on where the last call stopped is the usual case; anything
    // else starts at the segment that holds `from`.
    const auto at = std::upper_bound(m_segments.begin(), m_segments.end(), from);
    const qint64 segment = at == m_segments.begin() ? m_segments.front() : *(at - 1);
    if (!m_reader || m_cursor.segment != segment || m_cursor.lastGood >= from) {
        if (!openReader(segment, segment - 1, 0))
            return false;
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
            if (next == m_segments.end()) {
                noteGap(m_diskLast);
                return true;
            }
            if (!openReader(*next, m_cursor.lastGood, m_cursor.damagedSeen))
                return false;
            continue;
        }
        qsizetype start = 0;
        while (start < end && int(out.size()) < max) {
            const qsizetype lf = bytes.indexOf('\n', start);
            const Line line = readLine(QByteArrayView(bytes).sliced(start, lf - start));
            m_cursor.offset += lf + 1 - start;
            start = lf + 1;
            if (line.seq == 0) {
                ++m_cursor.damagedSeen;
                continue;
            }
            // (A line written twice, after a write that failed part-way.)
            if (line.seq <= m_cursor.lastGood)
                continue;
            noteGap(line.seq - 1);
            m_cursor.lastGood = line.seq;
            if (line.seq < from)
                continue;
            out.push_back({line.seq, line.json.toByteArray()});
        }
    }
    return true;
}

std::vector<MqttOutbox::Entry> MqttOutbox::entriesAfter(qint64 after, int max)
{
    std::lock_guard lock(m_mutex);
    std::vector<Entry> out;
    const qint64 from = std::max(after, m_acked) + 1;
    if (max <= 0 || from > m_lastSeq)
        return out;
    // Those in memory come after every one on disk, once the disk is read
    // to its end.
    if (from <= m_diskLast && !m_segments.empty() && !readDisk(from, max, out))
        return out;
    auto it = std::lower_bound(m_unwritten.begin(), m_unwritten.end(), from,
                               [](const Unwritten &u, qint64 seq) { return u.seq < seq; });
    for (; it != m_unwritten.end() && int(out.size()) < max; ++it)
        out.push_back({it->seq, it->payload(it->seq)});
    return out;
}

void MqttOutbox::acknowledge(qint64 seq)
{
    std::lock_guard lock(m_mutex);
    seq = std::min(seq, m_lastSeq);
    if (seq <= m_acked)
        return;
    m_acked = seq;
    settle();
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
    std::vector<int> handles;
    {
        std::lock_guard lock(m_mutex);
        if (m_writer && m_writerDirty)
            handles.push_back(::dup(m_writer->handle()));
        m_writerDirty = false;
        for (const auto &left : m_leftSegments)
            handles.push_back(::dup(left->handle()));
        m_leftSegments.clear();
        if (withState || m_stateHoldsUnwritten) {
            for (StateFile &state : m_states) {
                if (state.file && state.dirty)
                    handles.push_back(::dup(state.file->handle()));
                state.dirty = false;
            }
            m_stateHoldsUnwritten = false;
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
    std::lock_guard lock(m_mutex);
    m_leftSegments.clear();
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

qint64 MqttOutbox::damaged() const
{
    std::lock_guard lock(m_mutex);
    return m_damaged;
}

qint64 MqttOutbox::inMemory() const
{
    std::lock_guard lock(m_mutex);
    return qint64(m_unwritten.size());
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

QString MqttOutbox::notice() const
{
    std::lock_guard lock(m_mutex);
    return m_notice;
}
