#pragma once

#include "graph/DamagedLines.h"
#include "graph/GrafData.h"
#include "graph/LogTableError.h"

#include <QByteArrayView>
#include <QString>
#include <functional>
#include <optional>

// Turns one log file into the graph table: column 0 the time text of each
// record, columns 1..LastColumn its values, one record slot per record plus an
// empty one at the end.
//
// The files come from the daily log and from earlier installations: CR LF or
// LF line ends, quoted or unquoted fields, numbers such as 23.5, .5, -4, 1E-3.
// The first line is taken as column names only when it does not read as a
// record (its first field a time of day, "14:05" or "9:05"); the daily log
// writes no column names, so its first reading of a day is record 0.
// A value field that is not a number (or is empty) gives an empty cell, which
// the chart leaves out of its line; the rest of the record still counts. A
// last line without its line end is a record cut off while it was written
// (the writer ends each record in the same write), and is left out however
// whole it looks. A line with a NUL byte in it is damaged (a crash leaves
// zeroed blocks in a file): it is skipped and counted, and the lines around
// it are read; a file with such bytes and not a single record is no log.
// Only a regular file is read: a named pipe, a device or a folder at `path`
// is refused as unreadable.
class CAutoData4P
{
public:
    // Where a load stopped in its file, so that the next load of the same
    // file reads only what was appended since. Valid only after a load that
    // gave records.
    struct Position
    {
        QString path;
        quint64 device = 0;
        quint64 inode = 0;
        qint64 offset = 0; // bytes read: the file up to the end of its last line
        int lines = 0;     // lines up to there
        bool valid = false;
    };

    struct Result
    {
        GrafData table;                     // the new table, or the previous one
        int records = 0;                    // records read (N); 0 keeps the previous table
        std::optional<LogTableError> error; // set when the file is not a usable log
        Position position;                  // where the next load of this file may go on
        bool cancelled = false;             // stopped through Progress
        qint64 readFrom = 0;                // where in the file this load began to read
        DamagedLines damaged;               // lines skipped, numbered in the file
        // With checksumContent(): the bytes read from `readFrom` to the end
        // of the file, and their CRC-32.
        qint64 contentBytes = 0;
        quint32 contentCrc = 0;
    };

    explicit CAutoData4P(int lastColumn = 4) : m_lastColumn(lastColumn) {}

    // Whether a load also gives the CRC-32 of the bytes it read (in the same
    // pass, so a file is not read twice for it).
    void checksumContent(bool on) { m_checksum = on; }

    // Told how far a load has come (bytes of the file read, of `total`);
    // answers false to stop it, which gives the previous table back.
    using Progress = std::function<bool(qint64 done, qint64 total)>;

    // Reads the file at `path`. A file without a record gives `previous` back;
    // a failure leaves `previous` in the result as it was.
    Result GetGraf1(const QString &path, const GrafData &previous,
                    const Progress &progress = {}) const;

    // The same, reading only the lines appended after `from` when `previous`
    // is the table a load of the same file gave at `from` and the file is
    // still that file and has only grown; otherwise the whole file.
    Result GetGraf1(const QString &path, const GrafData &previous, const Position &from) const;

    // The same over the bytes of a file; `path` only names it in errors.
    Result fromBytes(QByteArrayView bytes, const GrafData &previous,
                     const QString &path = {}) const;

    // Files beyond this many bytes are refused rather than charted.
    static constexpr qint64 MaxFileBytes = qint64(1) << 30;

private:
    struct Parse;
    // Reads the whole lines of `bytes` into `parse`; gives the bytes read.
    qint64 parseLines(QByteArrayView bytes, Parse &parse, const QString &path) const;
    Result read(const QString &path, const GrafData &previous, qint64 from, const Parse &start,
                const Progress &progress) const;
    // Notes a NUL byte in `rest`, the file's last line cut off without its
    // line end, for telling binary data from a log.
    static void noteCutLine(QByteArrayView rest, Parse &parse);
    // How every load ends: the table `parse` read goes into `result` with its
    // record count, or why there is none (the previous table then stays).
    // A table read `whole` gives back its room beyond the records.
    void finish(Parse &parse, Result &result, const QString &path, bool whole) const;

    int m_lastColumn = 4;
    bool m_checksum = false;
};
