#pragma once

#include <QString>

// Why a quoted-record read stopped, and on which line of the file.
struct QuotedRecordError
{
    enum class Kind
    {
        EndOfFile,  // a field was asked for after the last one
        NotANumber, // an unquoted field that a number target cannot take
        OutOfRange, // a number beyond its target (32768 into 16 bits, 1E39 into single)
    };

    Kind kind = Kind::EndOfFile;
    int line = 0; // 1-based line where the failing field starts
    QString field;

    QString describe() const;
};
