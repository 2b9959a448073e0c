/*
 * Splits a settings file's text into fields one at a time and converts each to text, a 16-bit
 * integer or a single-precision number. Every public read goes through nextField, which tracks the
 * position, the current line and whether a comma was just passed; number reads add parsing and
 * range checks on top. The first failure is stored in m_error, and nextField then refuses every
 * later read. A chain of reads joined by && therefore stops at the first problem, and error()
 * tells which one it was.
 */
#include "core/QuotedRecordReader.h"

#include "core/InvariantNumber.h"

#include <cmath>

namespace {
bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}
bool isLineEnd(QChar c)
{
    return c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

// An unquoted number; an empty field counts as 0, as the old files may hold
// one.
std::optional<double> parseNumber(const QString &field)
{
    // A field of blanks only reads as 0. Any other field goes to InvariantNumber::read, and an
    // empty result there becomes NotANumber.
    if (QStringView(field).trimmed().isEmpty())
        return 0.0;
    return InvariantNumber::read(field);
}
} // namespace

QuotedRecordReader::QuotedRecordReader(QString text) : m_text(std::move(text)) {}

bool QuotedRecordReader::readText(QString &out)
{
    QString field;
    bool quoted = false;
    if (!nextField(field, quoted))
        return false;
    // Quoted text keeps its inner blanks exactly; unquoted text loses the blanks around it.
    out = quoted ? field : field.trimmed();
    return true;
}

bool QuotedRecordReader::nextNumber(double &value, QString &field)
{
    bool quoted = false;
    if (!nextField(field, quoted))
        return false;
    const std::optional<double> number = parseNumber(field);
    if (!number) {
        fail(QuotedRecordError::Kind::NotANumber, m_fieldLine, field);
        return false;
    }
    value = *number;
    return true;
}

bool QuotedRecordReader::readInt16(qint16 &out)
{
    double value = 0;
    QString field;
    if (!nextNumber(value, field))
        return false;
    // toInt16 gives nothing for a value that does not fit, such as 32768, which is reported as
    // OutOfRange with the field as it was written.
    const std::optional<qint16> whole = InvariantNumber::toInt16(value);
    if (!whole) {
        fail(QuotedRecordError::Kind::OutOfRange, m_fieldLine, field);
        return false;
    }
    out = *whole;
    return true;
}

bool QuotedRecordReader::readSingle(float &out)
{
    double value = 0;
    QString field;
    if (!nextNumber(value, field))
        return false;
    // Beyond single precision means it would round to infinity.
    const float single = static_cast<float>(value);
    if (!std::isfinite(single)) {
        fail(QuotedRecordError::Kind::OutOfRange, m_fieldLine, field);
        return false;
    }
    out = single;
    return true;
}

bool QuotedRecordReader::nextField(QString &field, bool &quoted)
{
    if (m_error)
        return false;
    skipBlanks();
    // Line ends between records (and blank lines) are not fields; a line end
    // right after a comma ends an empty field.
    while (!m_afterComma && m_pos < m_text.size() && isLineEnd(m_text[m_pos])) {
        if (m_text[m_pos] == QLatin1Char('\n'))
            ++m_line;
        ++m_pos;
        skipBlanks();
    }
    // The line is taken after line ends are skipped, so an error names the line where the field
    // starts, not where the previous field ended.
    m_fieldLine = m_line;
    // After a trailing comma at the end of the text there is still one empty field to give; with
    // no comma pending, the records have run out.
    if (m_pos >= m_text.size() && !m_afterComma) {
        fail(QuotedRecordError::Kind::EndOfFile, m_line, {});
        return false;
    }

    field.clear();
    m_afterComma = false;
    quoted = m_pos < m_text.size() && m_text[m_pos] == QLatin1Char('"');
    if (quoted) {
        ++m_pos;
        const qsizetype close = m_text.indexOf(QLatin1Char('"'), m_pos);
        if (close < 0) {
            fail(QuotedRecordError::Kind::EndOfFile, m_fieldLine, {});
            return false;
        }
        field = m_text.mid(m_pos, close - m_pos);
        // Line breaks inside a quoted field are counted so that later fields still report the
        // right line.
        m_line += int(field.count(QLatin1Char('\n')));
        m_pos = close + 1;
        // Anything between the closing quote and the delimiter is dropped.
        while (m_pos < m_text.size() && m_text[m_pos] != QLatin1Char(',') &&
               !isLineEnd(m_text[m_pos]))
            ++m_pos;
    } else {
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() && m_text[m_pos] != QLatin1Char(',') &&
               !isLineEnd(m_text[m_pos]))
            ++m_pos;
        field = m_text.mid(start, m_pos - start);
    }
    skipDelimiter();
    return true;
}

void QuotedRecordReader::skipBlanks()
{
    while (m_pos < m_text.size() && isBlank(m_text[m_pos]))
        ++m_pos;
}

void QuotedRecordReader::skipDelimiter()
{
    if (m_pos >= m_text.size())
        return;
    if (m_text[m_pos] == QLatin1Char(',')) {
        ++m_pos;
        // m_afterComma keeps the next nextField from treating a following line end as a gap
        // between records, so "1,\r\n" gives "1" and then an empty field.
        m_afterComma = true;
        return;
    }
    // CR LF, a lone CR or a lone LF each end the field once.
    if (m_text[m_pos] == QLatin1Char('\r'))
        ++m_pos;
    if (m_pos < m_text.size() && m_text[m_pos] == QLatin1Char('\n')) {
        ++m_pos;
        ++m_line;
    }
}

void QuotedRecordReader::fail(QuotedRecordError::Kind kind, int line, const QString &field)
{
    m_error = QuotedRecordError{kind, line, field};
}
