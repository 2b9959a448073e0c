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

// A plain decimal: an optional minus, then digits with at most one point
// among them ("23.5", "-4", ".5", "7."), 1 to 15 digits in all, the form the
// program writes. Up to 15 digits are exact in a double, and so is ten to the
// power of the decimals, so their quotient is the nearest double to the
// number, as the general reader gives it.
struct PlainDecimal
{
    quint64 digits = 0; // all of them, as one whole number
    int decimals = 0;   // how many of them follow the point
    bool minus = false;

    // The value is numerator() / denominator(). (The sign goes on the digits,
    // as a quotient's sign is its operands': no choice follows the division,
    // and the divisions of several numbers can go side by side.)
    double numerator() const
    {
        const double whole = double(qint64(digits)); // 15 digits: far within a qint64
        return minus ? -whole : whole;
    }
    double denominator() const
    {
        static constexpr double powers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                            1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        return powers[decimals];
    }
    double value() const { return numerator() / denominator(); }
};

// Reads a plain decimal at the start of [p, e) into `number`: gives the first
// character after it, or nullptr when no plain decimal starts at p. (The log
// loader reads millions of these straight out of its lines, and works out
// their values side by side.)
inline const char *scanPlain(const char *p, const char *const e, PlainDecimal &number)
{
    number.minus = p < e && *p == '-';
    if (number.minus)
        ++p;
    quint64 digits = 0;
    const char *const first = p;
    // (Past 19 digits the sum wraps round; such a number is refused below.)
    for (; p < e && unsigned(*p - '0') < 10u; ++p)
        digits = digits * 10 + quint64(*p - '0');
    qsizetype count = p - first;
    qsizetype decimals = 0;
    if (p < e && *p == '.') {
        const char *const point = ++p;
        for (; p < e && unsigned(*p - '0') < 10u; ++p)
            digits = digits * 10 + quint64(*p - '0');
        decimals = p - point;
        count += decimals;
    }
    if (count == 0 || count > 15)
        return nullptr;
    number.digits = digits;
    number.decimals = int(decimals);
    return p;
}

// Plain decimals as scanPlain takes them; any other form through readAny.
inline std::optional<double> read(QByteArrayView field)
{
    const char *const e = field.data() + field.size();
    PlainDecimal number;
    // (An empty view may have no data at all: its end is then nullptr too.)
    if (const char *stop = scanPlain(field.data(), e, number); stop && stop == e)
        return number.value();
    return readAny(field);
}

std::optional<double> read(QStringView field);

// A number as a reading, which is single-precision: the nearest float, or
// nothing where that would lie beyond the largest float. (The shortest text of
// the largest float, 3.4028235E+38, is a little above it and still reads as
// it, so that what the program writes it reads back as the same value.)
std::optional<float> toFloat(double value);

// A number as a 16-bit whole number: a half goes to the even neighbour;
// nothing beyond -32768..32767.
std::optional<qint16> toInt16(double value);

} // namespace InvariantNumber
