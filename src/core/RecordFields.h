#pragma once

#include <QByteArrayView>

// The fields of one line of a day log, as every reader of the log splits
// them: the quotes taken off quoted fields, blanks around unquoted ones. A
// quoted field runs to its closing quote, commas included, but never past the
// end of its line: one stray quote cannot swallow the rest of a file.
namespace RecordFields {

// Fields of a record: the time, then the four values.
constexpr int InRecord = 5;

// Splits `line` (without its LF); gives the number of fields in it and stores
// only the first `wanted` in `fields`.
int split(QByteArrayView line, QByteArrayView *fields, int wanted);

// The text without the blanks (space, tab, CR) around it.
QByteArrayView trimmed(QByteArrayView text);

} // namespace RecordFields
