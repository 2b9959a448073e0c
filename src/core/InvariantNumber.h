#pragma once

#include <QByteArrayView>
#include <QStringView>
#include <optional>

// Numbers as the program's files hold them, whatever the system's locale:
// 300, 23.5, -4, +3, .5, 1E-3 and, from older files, 1D3, with blanks around.
// Nothing else reads as a number: no text, no "inf" or "nan", no empty field.
namespace InvariantNumber {

// Any number form; read() below takes plain decimals itself.
std::optional<double> readAny(QByteArrayView field);

// Plain decimals ("23.5", "-4", ".5"), the form the program writes and the
// log loader reads millions of: up to 15 digits are exact in a double, and so
// is ten to the power of the decimals, so their quotient is the nearest
// double to the number, as the general reader gives it. Inline, so that the
// loader's four values of a record are worked out side by side.
inline std::optional<double> read(QByteArrayView field)
{
    static constexpr double powers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const char *p = field.data();
    const char *const e = p + field.size();
    const bool minus = p < e && *p == '-';
    if (minus)
        ++p;
    quint64 digits = 0;
    int count = 0;
    int decimals = -1; // -1: no point yet
    for (; p < e; ++p) {
        const char c = *p;
        if (c >= '0' && c <= '9') {
            digits = digits * 10 + quint64(c - '0');
            ++count;
            decimals += decimals >= 0;
        } else if (c == '.' && decimals < 0) {
            decimals = 0;
        } else {
            break;
        }
    }
    if (p != e || count == 0 || count > 15)
        return readAny(field);
    const double value = double(digits) / powers[decimals < 0 ? 0 : decimals];
    return minus ? -value : value;
}

std::optional<double> read(QStringView field);

// A number as a 16-bit whole number: a half goes to the even neighbour;
// nothing beyond -32768..32767.
std::optional<qint16> toInt16(double value);

} // namespace InvariantNumber
