#pragma once

#include <QDateTime>
#include <QString>
#include <cstdlib>

// The clock patterns the program's texts and file names use.
namespace ClockFormats {
inline QString yymmdd(const QDate &d)
{
    return d.toString(QStringLiteral("yyMMdd"));
}
inline QString yymmdd(const QDateTime &t)
{
    return yymmdd(t.date());
}
inline QString ddmmyyyy(const QDateTime &t)
{
    return t.toString(QStringLiteral("dd.MM.yyyy"));
}
inline QString hhmm(const QDateTime &t)
{
    return t.toString(QStringLiteral("HH:mm"));
}
// A moment that must stay one moment wherever it is read (the broker's
// messages, the alarm journal): the local time to the second with its offset
// from UTC, "2026-12-13T14:05:10+01:00".
inline QString withOffset(const QDateTime &t)
{
    const int offsetMinutes = t.offsetFromUtc() / 60;
    const int magnitude = std::abs(offsetMinutes);
    return t.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")) +
           QStringLiteral("%1%2:%3")
               .arg(offsetMinutes < 0 ? QLatin1Char('-') : QLatin1Char('+'))
               .arg(magnitude / 60, 2, 10, QLatin1Char('0'))
               .arg(magnitude % 60, 2, 10, QLatin1Char('0'));
}
} // namespace ClockFormats
