/*
 * Prints each string quoted, with carriage returns and line feeds written as visible \r and \n
 * escapes.
 */
#pragma once

#include <QByteArray>
#include <QString>
#include <ostream>

// Readable GoogleTest messages for Qt strings.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toUtf8().replace("\r", "\\r").replace("\n", "\\n").constData() << '"';
}
// Replaces on a copy, since replace() changes the array in place and the argument is const.
inline void PrintTo(const QByteArray &s, std::ostream *os)
{
    *os << '"' << QByteArray(s).replace("\r", "\\r").replace("\n", "\\n").constData() << '"';
}
