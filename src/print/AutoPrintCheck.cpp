#include "print/AutoPrintCheck.h"

bool AutoPrintCheck::timeReached(const QString &vremeAutoPrinta, const QString &nowHhmm)
{
    if (vremeAutoPrinta.size() != TimeLength)
        return false;
    // QString's ordering is plain UTF-16 code-unit order, without locale rules.
    return nowHhmm >= vremeAutoPrinta && nowHhmm <= QLatin1String("23:59");
}
