#pragma once

#include "core/InvariantNumber.h"

#include <QByteArray>
#include <QDateTime>
#include <QStringView>
#include <array>
#include <iterator>

// The line the day log writes for each reading, and the short way back from
// it: the time "hh:mm" quoted, the four values each as the shortest decimal
// that gives its float back, commas between, CR LF.
//
// The writer and the loader share this one shape, so that the loader can take
// the day log's own lines (nearly every line of a day file) straight from its
// buffer, and the table can keep their times as minutes. Any other line goes
// the loader's general way.
class DayLogLine
{
public:
    static constexpr int Values = 4;

    // What a line gives: the minute of the day of its time and its values.
    struct Record
    {
        int minute = 0;
        std::array<float, Values> value{};
    };

    // The line for a reading of the four values at `when`.
    static QByteArray write(const std::array<float, Values> &values, const QDateTime &when);

    // The minute of the day of a time text in the shape the day log writes
    // ("09:05"); -1 for any other text, also for a time of day in another
    // shape ("9:05").
    static int minuteOf(QStringView text);

    // Reads the line at `p` when it has exactly the shape of a day log line:
    // its time "hh:mm" (quoted or not), four plain decimals after it, each
    // behind a comma, and the line end (CR LF or LF) right after the last one.
    // Gives the start of the next line, or nullptr for any other line; the
    // loader's general reading then takes that line. Every line taken here
    // gives what the general reading would give for it: the same minute of
    // the day (the table keeps an "hh:mm" time as its minute), the same numbers
    // (InvariantNumber::read takes plain decimals with scanPlain too), all
    // four present (15 digits are far within a float's range).
    // (Always inline: the loader reads millions of these, one call each.)
    Q_ALWAYS_INLINE static const char *read(const char *p, const char *end, Record &record)
    {
        const bool quoted = p < end && *p == '"';
        if (quoted)
            ++p;
        // "hh:mm", the closing quote and the comma.
        if (end - p < 6 + qsizetype(quoted))
            return nullptr;
        const unsigned h1 = digitAt(p), h0 = digitAt(p + 1), m1 = digitAt(p + 3),
                       m0 = digitAt(p + 4);
        const unsigned hours = h1 * 10 + h0;
        if (h1 > 9 || h0 > 9 || p[2] != ':' || m1 > 5 || m0 > 9 || hours > 23)
            return nullptr;
        record.minute = int(hours * 60 + m1 * 10 + m0);
        p += 5;
        if (quoted && *p++ != '"')
            return nullptr;
        if (*p++ != ',')
            return nullptr;
        InvariantNumber::PlainDecimal number[Values];
        for (size_t k = 0; k < std::size(number); ++k) {
            p = InvariantNumber::scanPlain(p, end, number[k]);
            if (!p || p == end)
                return nullptr;
            if (k + 1 < std::size(number) && *p++ != ',')
                return nullptr;
        }
        if (*p == '\r' && ++p == end)
            return nullptr;
        if (*p != '\n')
            return nullptr;
        // Their values, as PlainDecimal::value() gives them: the four
        // divisions after the reading, where they go side by side.
        double numerator[std::size(number)];
        double denominator[std::size(number)];
        for (size_t k = 0; k < std::size(number); ++k) {
            numerator[k] = number[k].numerator();
            denominator[k] = number[k].denominator();
        }
        for (size_t k = 0; k < std::size(number); ++k)
            record.value[k] = float(numerator[k] / denominator[k]);
        return p + 1;
    }

private:
    static unsigned digitAt(const char *p)
    {
        return unsigned(*p - '0'); // beyond 9 for anything but a digit
    }
};
