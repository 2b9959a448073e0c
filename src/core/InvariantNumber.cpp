#include "core/InvariantNumber.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace {
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

} // namespace

std::optional<double> InvariantNumber::readAny(QByteArrayView field)
{
    const char *b = field.data();
    const char *e = b + field.size();
    while (b < e && isBlank(*b))
        ++b;
    while (e > b && isBlank(e[-1]))
        --e;
    if (b == e)
        return std::nullopt;
    const bool minus = *b == '-';
    if (*b == '+' || *b == '-')
        ++b;
    // from_chars reads no sign of its own here and no "inf"/"nan" text is let
    // through: only digits or a point may start the number.
    if (b == e || !((*b >= '0' && *b <= '9') || *b == '.'))
        return std::nullopt;
    double value = 0;
    auto [ptr, ec] = std::from_chars(b, e, value);
    if (ptr != e && ec == std::errc() && (*ptr == 'D' || *ptr == 'd')) {
        // The old files may write the exponent with a D.
        char buffer[64];
        if (e - b >= qsizetype(sizeof buffer))
            return std::nullopt;
        std::memcpy(buffer, b, size_t(e - b));
        buffer[ptr - b] = 'E';
        auto [p2, ec2] = std::from_chars(buffer, buffer + (e - b), value);
        ptr = b + (p2 - buffer);
        ec = ec2;
    }
    if (ec != std::errc() || ptr != e || !std::isfinite(value))
        return std::nullopt;
    return minus ? -value : value;
}

std::optional<double> InvariantNumber::read(QStringView field)
{
    // A number is plain ASCII; anything wider cannot be one.
    char buffer[128];
    if (field.size() > qsizetype(sizeof buffer))
        return read(QByteArrayView(field.toLatin1()));
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char16_t c = field[i].unicode();
        if (c >= 0x80)
            return std::nullopt;
        buffer[i] = char(c);
    }
    return read(QByteArrayView(buffer, field.size()));
}

std::optional<float> InvariantNumber::toFloat(double value)
{
    // Halfway between the largest float and the next power of two: from there
    // on a double rounds to an infinite float.
    constexpr double overflow = 0x1.ffffffp127;
    if (!(std::fabs(value) < overflow))
        return std::nullopt;
    return float(value);
}

std::optional<qint16> InvariantNumber::toInt16(double value)
{
    // The default rounding mode sends a half to the even neighbour.
    const double rounded = std::nearbyint(value);
    if (!(rounded >= std::numeric_limits<qint16>::min() &&
          rounded <= std::numeric_limits<qint16>::max()))
        return std::nullopt;
    return qint16(rounded);
}
