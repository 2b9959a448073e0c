/*
 * Compares calendar dates only, so a start one minute before midnight already shows its date.
 */
#include "core/SinceText.h"

#include "core/ClockFormats.h"

QString SinceText::since(const QDateTime &start, const QDateTime &now)
{
    if (start.date() == now.date())
        return ClockFormats::hhmm(start);
    return ClockFormats::ddmmyyyy(start) + QLatin1Char(' ') + ClockFormats::hhmm(start);
}
