#pragma once

#include <QString>

// Builds one line of the program's file format: fields joined by ",",
// texts in double quotes, numbers in invariant form, ended by CR LF.
class QuotedRecordWriter
{
public:
    QuotedRecordWriter &text(const QString &value);
    QuotedRecordWriter &int16(qint16 value);
    QuotedRecordWriter &single(float value);
    // A field with nothing in it: a number that is not there.
    QuotedRecordWriter &emptyField();

    // The record with its CR LF.
    QString line() const { return m_line + QStringLiteral("\r\n"); }

    // A double quote cannot live inside a quoted field (it would end the field
    // on reading and shift every later field), so it is stored as a single
    // quote: every file reads back as it was saved.
    static QString quotable(const QString &value);

    // The shortest text that reads back as the same single-precision value,
    // with "." as separator: 23.5, -4, 0.001, 3.4E+38.
    static QString formatSingle(float value);

private:
    void separate();

    QString m_line;
    bool m_first = true;
};
