#pragma once

#include <QByteArrayView>
#include <QStringView>
#include <optional>

// Numbers as the program's files hold them, whatever the system's locale:
// 300, 23.5, -4, +3, .5, 1E-3 and, from older files, 1D3, with blanks around.
// Nothing else reads as a number: no text, no "inf" or "nan", no empty field.
namespace InvariantNumber {

std::optional<double> read(QByteArrayView field);
std::optional<double> read(QStringView field);

// A number as a 16-bit whole number: a half goes to the even neighbour;
// nothing beyond -32768..32767.
std::optional<qint16> toInt16(double value);

} // namespace InvariantNumber
