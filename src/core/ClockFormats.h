#pragma once

#include <QDateTime>
#include <QString>

// The three clock patterns the program's texts and file names use.
namespace ClockFormats {
inline QString yymmdd(const QDateTime &t)
{
    return t.toString(QStringLiteral("yyMMdd"));
}
inline QString ddmmyyyy(const QDateTime &t)
{
    return t.toString(QStringLiteral("dd.MM.yyyy"));
}
inline QString hhmm(const QDateTime &t)
{
    return t.toString(QStringLiteral("HH:mm"));
}
} // namespace ClockFormats
