#include "graph/CAutoData4P.h"

#include "core/Crc32.h"
#include "core/DayLogLine.h"
#include "core/FileText.h"
#include "core/InvariantNumber.h"
#include "core/RecordFields.h"
#include "core/TimeOfDay.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <sys/stat.h>

namespace {

bool isAscii(QByteArrayView v)
{
    for (char c : v)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

QString toText(QByteArrayView v)
{
    return isAscii(v) ? QString::fromLatin1(v) : FileText::decode(v.toByteArray());
}

// Files are read in pieces of this size, so that a large file never sits in
// memory beside its table.
constexpr qint64 ChunkBytes = qint64(256) << 10;
// The start of a file whose lines tell how many records to make room for.
constexpr qsizetype SampleBytes = qsizetype(16) << 10;

// The shortest line that can be a record ("0:00,,,," and its line end): a
// file of n bytes holds at most n / 9 records however many lines it has.
constexpr qint64 ShortestRecordBytes = 9;

qint64 mostRecords(qint64 lines, qint64 bytes)
{
    return std::min(lines + 1, bytes / ShortestRecordBytes + 1);
}

struct FileIdentity
{
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = -1;
};

FileIdentity identityOf(int fd)
{
    struct stat st
    {
    };
    if (fd < 0 || fstat(fd, &st) != 0)
        return {};
    return {quint64(st.st_dev), quint64(st.st_ino), qint64(st.st_size)};
}

} // namespace

// What a load has read so far.
struct CAutoData4P::Parse
{
    GrafData table;
    qint64 consumed = 0; // bytes of whole lines read
    int lines = 0;       // whole lines read
    bool firstLine = true;
    int firstRecordLine = 0;
    bool anyNumber = false;
    qint64 reserve = 0; // records to make room for once the first one is read
    QByteArray lastTime;
    int lastTimeIndex = -1;
    DamagedLines damaged;
    int firstNulLine = 0; // the first line with a NUL byte, a cut last one too
    std::optional<LogTableError> error;
};

CAutoData4P::Result CAutoData4P::GetGraf1(const QString &path, const GrafData &previous,
                                          const Progress &progress) const
{
    return read(path, previous, 0, Parse{}, progress);
}

CAutoData4P::Result CAutoData4P::GetGraf1(const QString &path, const GrafData &previous,
                                          const Position &from) const
{
    if (!from.valid || from.path != path || previous.recordCount() == 0)
        return GetGraf1(path, previous);
    // The same file (not one put in its place) that has only grown, and the
    // place to go on from is still the end of a line.
    QFile file(path);
    if (!FileText::openRegularFile(file).ok)
        return GetGraf1(path, previous);
    const FileIdentity now = identityOf(file.handle());
    char before = 0;
    if (now.device != from.device || now.inode != from.inode || now.size < from.offset ||
        !file.seek(from.offset - 1) || !file.getChar(&before) || before != '\n')
        return GetGraf1(path, previous);
    file.close();

    Parse parse;
    parse.table = previous;
    parse.consumed = from.offset;
    parse.lines = from.lines;
    parse.firstLine = false;
    parse.anyNumber = true;
    parse.firstRecordLine = 1;
    return read(path, previous, from.offset, parse, {});
}

CAutoData4P::Result CAutoData4P::read(const QString &path, const GrafData &previous, qint64 from,
                                      const Parse &start, const Progress &progress) const
{
    Result result;
    result.table = previous;
    result.readFrom = from;
    auto fail = [&](LogTableError::Kind kind, int line, const QString &detail) {
        result.error = LogTableError{kind, line, path, detail};
        return result;
    };
    // A named pipe or a device in place of a day file is refused before it
    // is read: it would be waited on, or read for ever.
    QFile file(path);
    if (const Outcome opened = FileText::openRegularFile(file); !opened.ok) {
        if (!file.exists())
            return fail(LogTableError::Kind::Missing, 0, {});
        return fail(LogTableError::Kind::Unreadable, 0, opened.reason);
    }
    const FileIdentity identity = identityOf(file.handle());
    const qint64 total = file.size();
    if (total > MaxFileBytes)
        return fail(LogTableError::Kind::TooLarge, 0, QStringLiteral("%1 bytes").arg(total));

    try {
        // One pass over the file, whole lines at a time; a line cut by the
        // end of a piece waits for the next one. (The file's size limit keeps
        // its lines, and so the records, well within an int.)
        QByteArray buffer(ChunkBytes, Qt::Uninitialized);
        if (from > 0 && !file.seek(from))
            return fail(LogTableError::Kind::Unreadable, 0, file.errorString());
        Parse parse = start;
        qint64 held = 0; // bytes at the buffer's start not yet read as lines
        bool first = true;
        for (;;) {
            if (buffer.size() < held + ChunkBytes)
                buffer.resize(held + ChunkBytes);
            const qint64 got = file.read(buffer.data() + held, ChunkBytes);
            if (got < 0)
                return fail(LogTableError::Kind::Unreadable, 0, file.errorString());
            const bool atEnd = got == 0;
            const char *data = buffer.constData();
            if (m_checksum && got > 0) {
                result.contentCrc = Crc32::of(result.contentCrc, QByteArrayView(data + held, got));
                result.contentBytes += got;
            }
            QByteArrayView piece(data, held + got);
            if (first) {
                first = false;
                if (from == 0 && piece.startsWith("\xEF\xBB\xBF")) {
                    piece = piece.sliced(3);
                    parse.consumed += 3;
                }
                // Room for the records, taken once: a day's lines are alike,
                // so the whole file holds about as many lines per byte as its
                // first few kilobytes (a little more room for a file that
                // does not). Counting every line end only for this took a
                // tenth of the time of a year's first summaries.
                const qsizetype sample = std::min(piece.size(), SampleBytes);
                const qint64 lines = std::count(piece.begin(), piece.begin() + sample, '\n') + 1;
                const qint64 rest = total - from;
                const qint64 expected =
                    sample >= rest || (atEnd && sample == piece.size())
                        ? lines
                        : qint64(double(lines) * double(rest) / double(sample) * 1.05) + 16;
                parse.reserve = mostRecords(expected, rest);
            }
            const qint64 used = parseLines(piece, parse, path);
            if (parse.error) {
                result.error = parse.error;
                return result;
            }
            if (atEnd) {
                noteCutLine(piece.sliced(used), parse);
                break;
            }
            const qint64 rest = piece.size() - used;
            std::memmove(buffer.data(), piece.data() + used, size_t(rest));
            held = rest;
            if (progress && !progress(file.pos(), total)) {
                result.cancelled = true;
                return result;
            }
        }

        // A table read whole gives back its spare room; a growing one keeps it.
        finish(parse, result, path, from == 0);
        if (result.records > 0)
            result.position = {path,           identity.device, identity.inode,
                               parse.consumed, parse.lines,     identity.size >= 0};
        return result;
    } catch (const std::bad_alloc &) {
        result.table = previous;
        return fail(LogTableError::Kind::OutOfMemory, 0,
                    QString::number(mostRecords(total / 26, total)));
    }
}

CAutoData4P::Result CAutoData4P::fromBytes(QByteArrayView bytes, const GrafData &previous,
                                           const QString &path) const
{
    Result result;
    result.table = previous;
    if (m_checksum) {
        result.contentCrc = Crc32::of(bytes);
        result.contentBytes = bytes.size();
    }
    Parse parse;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    const qint64 lines = std::count(bytes.begin(), bytes.end(), '\n');
    if (lines >= std::numeric_limits<int>::max() - 1) {
        result.error = LogTableError{LogTableError::Kind::TooLarge, 0, path,
                                     QStringLiteral("%1 lines").arg(lines)};
        return result;
    }
    parse.reserve = mostRecords(lines, bytes.size());
    try {
        noteCutLine(bytes.sliced(parseLines(bytes, parse, path)), parse);
    } catch (const std::bad_alloc &) {
        result.error = LogTableError{LogTableError::Kind::OutOfMemory, 0, path,
                                     QString::number(parse.reserve)};
        return result;
    }
    finish(parse, result, path, true);
    return result;
}

void CAutoData4P::noteCutLine(QByteArrayView rest, Parse &parse)
{
    // An empty view may have no data pointer at all: memchr must not see it.
    if (parse.firstNulLine == 0 && !rest.isEmpty() &&
        std::memchr(rest.data(), '\0', size_t(rest.size())))
        parse.firstNulLine = parse.lines + 1;
}

void CAutoData4P::finish(Parse &parse, Result &result, const QString &path, bool whole) const
{
    if (parse.error) {
        result.error = parse.error;
        return;
    }
    result.damaged = parse.damaged;
    const int n = parse.table.recordCount();
    // Binary bytes and not a single record: no log at all, not a damaged one.
    if (n == 0 && parse.firstNulLine > 0) {
        result.error = LogTableError{LogTableError::Kind::NotText, parse.firstNulLine, path, {}};
        return;
    }
    if (n == 0)
        return; // the previous table stays
    if (!parse.anyNumber && m_lastColumn > 0) {
        result.error =
            LogTableError{LogTableError::Kind::NoReadings, parse.firstRecordLine, path, {}};
        return;
    }
    parse.table.resizeSlots(n + 1);
    if (whole)
        parse.table.squeeze();
    result.table = std::move(parse.table);
    result.records = n;
}

qint64 CAutoData4P::parseLines(QByteArrayView bytes, Parse &parse, const QString &path) const
{
    const int columns = m_lastColumn + 1;
    const int values = std::min(m_lastColumn, GrafData::ValueColumns);
    QByteArrayView fields[64];
    const int wanted = std::min(columns, int(std::size(fields)));
    const char *const data = bytes.data();
    const char *const end = data + bytes.size();
    const char *whole = data; // the end of the last whole line read

    // What every line that gives a record does first.
    auto takeRecord = [&](int lineNumber) {
        if (parse.firstRecordLine == 0)
            parse.firstRecordLine = lineNumber;
        if (parse.reserve > 0) {
            // Room for every line that may be a record, taken once the file
            // shows it is a log: a large file that is not one costs no table.
            parse.table.reserveRecords(int(parse.table.recordCount() + parse.reserve));
            parse.reserve = 0;
        }
    };
    // The day log's own lines, nearly all of a file, go the short way; the
    // first line (it may name the columns) and any other line the general one.
    const bool dayLogColumns = m_lastColumn == GrafData::ValueColumns;

    for (const char *p = data; p < end;) {
        if (dayLogColumns && !parse.firstLine) {
            DayLogLine::Record record;
            if (const char *next = DayLogLine::read(p, end, record)) {
                p = whole = next;
                takeRecord(++parse.lines);
                parse.anyNumber = true;
                // The next time text the general reading meets goes to the
                // table afresh, not compared with one from before this line.
                parse.lastTimeIndex = -1;
                parse.table.appendRecord(record.minute, record.value, 0xFu);
                continue;
            }
        }

        // A line is read only with its line end. Within the file, the rest
        // of it is in the next piece. At the file's end it is a write that
        // never completed: the writer ends every record in the write that
        // writes it, so a line without its end was cut (by a power failure)
        // however whole it looks, "12" perhaps the start of "123.75". No
        // record, and no reason to refuse the records before it.
        const char *lf = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)));
        if (!lf)
            break;
        const QByteArrayView line(p, lf - p);
        p = whole = lf + 1;
        const int lineNumber = ++parse.lines;
        // A NUL byte is never written by a logger: the line was damaged on
        // the disk. It is left out, counted, and the next line read as usual.
        if (!line.isEmpty() && std::memchr(line.data(), '\0', size_t(line.size()))) {
            parse.damaged.add(lineNumber);
            if (parse.firstNulLine == 0)
                parse.firstNulLine = lineNumber;
            continue;
        }
        if (RecordFields::trimmed(line).isEmpty())
            continue;

        const int count = RecordFields::split(line, fields, wanted);
        if (parse.firstLine) {
            parse.firstLine = false;
            if (count < columns) {
                parse.error = LogTableError{
                    LogTableError::Kind::ShortFirstLine, lineNumber, path,
                    QStringLiteral("%1 field(s) where a record has %2").arg(count).arg(columns)};
                break;
            }
            if (TimeOfDay::minuteOfDay(fields[0]) < 0)
                continue; // column names
        }
        takeRecord(lineNumber);

        // Times repeat for every record of a minute: they share one text.
        if (parse.lastTimeIndex < 0 || fields[0] != QByteArrayView(parse.lastTime)) {
            parse.lastTime = fields[0].toByteArray();
            parse.lastTimeIndex = parse.table.addTime(toText(fields[0]));
        }
        std::array<float, GrafData::ValueColumns> value{};
        unsigned present = 0;
        const int last = std::min(std::min(count, wanted), values + 1);
        for (int c = 1; c < last; ++c) {
            const auto number = InvariantNumber::read(fields[c]);
            // A reading is a float; a number beyond one is no reading.
            if (const auto reading = number ? InvariantNumber::toFloat(*number) : std::nullopt) {
                value[size_t(c - 1)] = *reading;
                present |= 1u << (c - 1);
            }
        }
        parse.anyNumber = parse.anyNumber || present != 0;
        parse.table.appendRecord(parse.lastTimeIndex, value, present);
    }
    parse.consumed += whole - data;
    return whole - data;
}
