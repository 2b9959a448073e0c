/*
 * Builds InfluxDB line-protocol lines. prefix() gives the measurement and escaped panel tag once;
 * appendLine adds each record's finite values as fields V01..V04 with a nanosecond timestamp.
 * Lines end in LF, and a record without any finite value adds nothing.
 */
#include "history/InfluxLine.h"

#include "core/QuotedRecordWriter.h"

#include <cmath>

QByteArray InfluxLine::prefix(const QString &panelLabel)
{
    QByteArray line("quenovars");
    const QByteArray tag = escapeTag(panelLabel);
    // An empty label, or one whose escaped form is empty, leaves the prefix as the bare
    // "quenovars".
    if (!tag.isEmpty())
        line += ",panel=" + tag;
    return line;
}

QByteArray InfluxLine::escapeTag(const QString &text)
{
    QByteArray escaped;
    const QByteArray bytes = text.toUtf8();
    escaped.reserve(bytes.size() + 8);
    for (char c : bytes) {
        if (c == '\r' || c == '\n')
            c = ' ';
        // Two backslashes read as one, so that a label's own backslash
        // never escapes what follows it.
        if (c == ',' || c == '=' || c == ' ' || c == '\\')
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

bool InfluxLine::appendLine(QByteArray &out, const QByteArray &prefix,
                            const ReadingMoments::Moment &moment, const GrafData &table, int r)
{
    // Remembered so the method can tell whether anything was appended.
    const qsizetype start = out.size();
    char separator = ' ';
    for (int k = 0; k < GrafData::ValueColumns; ++k) {
        // Line protocol has no text for an infinite or undefined float.
        if (!table.hasValue(r, k) || !std::isfinite(table.value(r, k)))
            continue;
        // The prefix is written only before the first field, so a record without values leaves
        // `out` untouched.
        if (separator == ' ')
            out += prefix;
        out += separator;
        separator = ',';
        out += "V0";
        // For example, k = 0 gives V01 and k = 3 gives V04.
        out += char('1' + k);
        out += '=';
        out += QuotedRecordWriter::formatSingle(table.value(r, k)).toLatin1().toLower();
    }
    if (out.size() == start)
        return false;
    out += ' ';
    // For example, 1 s and 500000000 ns give the timestamp 1500000000.
    out += QByteArray::number(moment.utcSeconds * 1'000'000'000 + moment.nanoseconds);
    out += '\n';
    return true;
}
