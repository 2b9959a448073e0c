/*
 * Turns a read failure into one line for the operator, naming the 1-based line and, for number
 * failures, the field as typed.
 */
#include "core/QuotedRecordError.h"

QString QuotedRecordError::describe() const
{
    switch (kind) {
    case Kind::EndOfFile:
        return QStringLiteral("line %1: the file ends before the record does").arg(line);
    case Kind::NotANumber:
        return QStringLiteral("line %1: \"%2\" is not a number").arg(line).arg(field);
    case Kind::OutOfRange:
        return QStringLiteral("line %1: %2 is out of range").arg(line).arg(field);
    }
    return {};
}
