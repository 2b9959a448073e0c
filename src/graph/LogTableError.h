#pragma once

#include <QString>

// Why a log file could not be made into a graph table, and where.
struct LogTableError
{
    enum class Kind
    {
        Missing,        // no file at that path
        Unreadable,     // the system refused to open or read it
        NotText,        // binary content (a NUL byte)
        ShortFirstLine, // the first line has fewer fields than a record
        NoReadings,     // records, but not a single number among the values
        TooLarge,       // more records than a table can hold
        OutOfMemory,    // the machine has not the memory for its table
    };

    Kind kind = Kind::Missing;
    int line = 0; // 1-based line of the file, 0 when the file as a whole failed
    QString path;
    QString detail; // the system's reason, or what was found

    // One sentence for the operator.
    QString describe() const;
};
