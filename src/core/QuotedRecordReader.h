#pragma once

#include "core/QuotedRecordError.h"

#include <QString>
#include <optional>

// Reads the program's files field by field (not line by line): a quoted field
// runs to the next double quote, line breaks included; an unquoted field ends
// at a comma or a line end. After the first failure every read fails.
class QuotedRecordReader
{
public:
    explicit QuotedRecordReader(QString text);

    bool readText(QString &out);
    bool readInt16(qint16 &out);
    bool readSingle(float &out);

    const std::optional<QuotedRecordError> &error() const { return m_error; }

private:
    // Takes the next raw field; quoted tells whether it was in quotes.
    bool nextField(QString &field, bool &quoted);
    // Takes the next field as a number; a field that is none is a failure.
    bool nextNumber(double &value, QString &field);
    void fail(QuotedRecordError::Kind kind, int line, const QString &field);
    void skipBlanks();
    void skipDelimiter();

    QString m_text;
    qsizetype m_pos = 0;
    int m_line = 1;
    int m_fieldLine = 1;
    bool m_afterComma = false;
    std::optional<QuotedRecordError> m_error;
};
