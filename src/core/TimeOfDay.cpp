/*
 * Parses a 24-hour "h:mm" or "hh:mm" time from either 8-bit or UTF-16 text through one shared
 * template, and writes minutes since midnight back as "hh:mm".
 */
#include "core/TimeOfDay.h"

namespace {
template <typename Char> bool isBlank(Char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

template <typename Char> int digit(Char c)
{
    return c >= '0' && c <= '9' ? int(c - '0') : -1;
}

template <typename Char> int minutes(const Char *b, const Char *e)
{
    while (b < e && isBlank(*b))
        ++b;
    while (e > b && isBlank(e[-1]))
        --e;
    const qsizetype size = e - b;
    // The colon must sit third from the end of the trimmed text: "7:05" has size 4 and its colon
    // at 1, "17:05" has size 5 and its colon at 2. Any other length fails before the colon is
    // read.
    const qsizetype colon = size - 3;
    if ((colon != 1 && colon != 2) || b[colon] != ':')
        return -1;
    int hours = 0;
    for (qsizetype i = 0; i < colon; ++i) {
        if (digit(b[i]) < 0)
            return -1;
        hours = hours * 10 + digit(b[i]);
    }
    const int tens = digit(b[colon + 1]);
    const int ones = digit(b[colon + 2]);
    if (tens < 0 || ones < 0)
        return -1;
    const int minute = tens * 10 + ones;
    // Ranges are checked only after all the digits are read, so "24:00" and "9:60" both give -1.
    if (hours > 23 || minute > 59)
        return -1;
    return hours * 60 + minute;
}
} // namespace

int TimeOfDay::minuteOfDay(QByteArrayView text)
{
    return minutes(text.data(), text.data() + text.size());
}

int TimeOfDay::minuteOfDay(QStringView text)
{
    return minutes(text.utf16(), text.utf16() + text.size());
}

// Splits the minutes into hours and minutes, each padded to two digits: 545 gives "09:05".
QString TimeOfDay::text(int minuteOfDay)
{
    return QStringLiteral("%1:%2")
        .arg(minuteOfDay / 60, 2, 10, QLatin1Char('0'))
        .arg(minuteOfDay % 60, 2, 10, QLatin1Char('0'));
}
