#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The pieces of the JSON the program sends to the broker, written by hand so
// that every message keeps its fields in one order and its numbers in the
// same text as the files (a reading and an alarm alike).
namespace JsonText {

// A JSON string: quoted, with quotes, backslashes and control characters
// escaped.
QByteArray string(const QString &text);

// A reading or a limit: the shortest decimal that gives the single-precision
// number back, as the day's log writes it; null when there is none. JSON has
// no infinity or NaN: those are null too.
QByteArray single(std::optional<float> value);

} // namespace JsonText
