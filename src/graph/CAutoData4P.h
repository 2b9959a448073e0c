#pragma once

#include "graph/GrafData.h"
#include "graph/LogTableError.h"

#include <QByteArrayView>
#include <QString>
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
// last line without its line end that has fewer fields than a record is a
// record cut off while it was written, and is left out.
class CAutoData4P
{
public:
    struct Result
    {
        GrafData table;                     // the new table, or the previous one
        int records = 0;                    // records read (N); 0 keeps the previous table
        std::optional<LogTableError> error; // set when the file is not a usable log
    };

    explicit CAutoData4P(int lastColumn = 4) : m_lastColumn(lastColumn) {}

    // Reads the file at `path`. A file without a record gives `previous` back;
    // a failure leaves `previous` in the result as it was.
    Result GetGraf1(const QString &path, const GrafData &previous) const;

    // The same over the bytes of a file; `path` only names it in errors.
    Result fromBytes(QByteArrayView bytes, const GrafData &previous,
                     const QString &path = {}) const;

    // Files beyond this many bytes are refused rather than charted.
    static constexpr qint64 MaxFileBytes = qint64(1) << 30;

private:
    int m_lastColumn = 4;
};
