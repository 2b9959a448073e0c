/*
 * Appends fields to m_line in call order, with separate() putting a comma before each field but
 * the first, so the chained calls build the record that line() ends.
 */
#include "core/QuotedRecordWriter.h"

#include <charconv>

QuotedRecordWriter &QuotedRecordWriter::text(const QString &value)
{
    separate();
    m_line += QLatin1Char('"') + quotable(value) + QLatin1Char('"');
    return *this;
}

QuotedRecordWriter &QuotedRecordWriter::int16(qint16 value)
{
    separate();
    m_line += QString::number(value);
    return *this;
}

QuotedRecordWriter &QuotedRecordWriter::single(float value)
{
    separate();
    m_line += formatSingle(value);
    return *this;
}

QuotedRecordWriter &QuotedRecordWriter::emptyField()
{
    separate();
    return *this;
}

QString QuotedRecordWriter::quotable(const QString &value)
{
    QString out = value;
    out.replace(QLatin1Char('"'), QLatin1Char('\''));
    return out;
}

QString QuotedRecordWriter::formatSingle(float value)
{
    if (value == 0.0f)
        return QStringLiteral("0"); // also for -0
    char buffer[64];
    // to_chars with no format gives the shortest text that reads back as the same float. Replacing
    // 'e' with 'E' turns 3.4e+38 into 3.4E+38.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    QString out = QString::fromLatin1(buffer, result.ptr - buffer);
    out.replace(QLatin1Char('e'), QLatin1Char('E'));
    return out;
}

void QuotedRecordWriter::separate()
{
    if (!m_first)
        m_line += QLatin1Char(',');
    m_first = false;
}
