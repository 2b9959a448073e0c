/*
 * Splits one day-log line into fields without copying: each field is a view into the line. split
 * walks from comma to comma, ending a quoted field at its closing quote and trimming an unquoted
 * one, and it counts every field even past the slots the caller gave.
 */
#include "core/RecordFields.h"

#include <cstring>

namespace {
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

// The first `c` from p on, or nullptr. Fields are a few characters long: a
// plain loop finds the end sooner than a call to memchr for each.
const char *find(const char *p, const char *end, char c)
{
    for (; p < end; ++p)
        if (*p == c)
            return p;
    return nullptr;
}
} // namespace

QByteArrayView RecordFields::trimmed(QByteArrayView text)
{
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && isBlank(text[b]))
        ++b;
    while (e > b && isBlank(text[e - 1]))
        --e;
    return text.sliced(b, e - b);
}

int RecordFields::split(QByteArrayView line, QByteArrayView *fields, int wanted)
{
    const char *p = line.data();
    const char *const end = p + line.size();
    int count = 0;
    while (true) {
        while (p < end && isBlank(*p))
            ++p;
        QByteArrayView field;
        const char *comma = nullptr;
        if (p < end && *p == '"') {
            const char *open = p + 1;
            const char *close = find(open, end, '"');
            // An unclosed quote runs to the end of the line, so the field is the rest of the line
            // and no comma follows it.
            if (!close)
                close = end;
            field = QByteArrayView(open, close - open);
            const char *after = close < end ? close + 1 : end;
            // Text between the closing quote and the next comma is dropped: "a"x,b gives a and b.
            comma = find(after, end, ',');
        } else {
            comma = find(p, end, ',');
            field = trimmed(QByteArrayView(p, (comma ? comma : end) - p));
        }
        if (count < wanted)
            fields[count] = field;
        ++count;
        if (!comma)
            return count;
        p = comma + 1;
    }
}
