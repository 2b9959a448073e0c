#pragma once

#include <QDate>
#include <QString>
#include <array>
#include <functional>

// Writes the readings of a range of days, read from their day files, into one
// file for other programs: comma-separated values or InfluxDB line protocol.
//
// Days are read one at a time and written as they are read, so a year of
// readings takes the memory of one day. The file is written as OutputFile
// writes: beside its name, taking the name only when whole (a write that
// fails or is cut off leaves whatever had the name before), or into a device
// or a named pipe as it is.
class DayExport
{
public:
    enum class Format
    {
        Csv,
        Influx
    };

    struct Request
    {
        QString logFolder; // where the day files "yymmdd.txt" are
        QDate from;        // first day, inclusive
        QDate to;          // last day, inclusive
        Format format = Format::Csv;
        std::array<QString, 4> labels; // CSV column names of V01..V04
        QString panelLabel;            // the line protocol's panel tag
        QString out;                   // the file to write
    };

    struct Result
    {
        enum class Status
        {
            Written,
            NoDayFile,     // not one day file in the range: nothing written
            DayUnreadable, // a day file is there but is no log: nothing written
            CannotWrite,   // the file could not be written
        };
        Status status = Status::Written;
        QString message; // why, when not written
        int days = 0;    // day files written
        qint64 readings = 0;
    };

    // Told what was left out along the way (a missing day, one without
    // readings), one sentence each.
    using Note = std::function<void(const QString &)>;

    static Result run(const Request &request, const Note &note);
};
