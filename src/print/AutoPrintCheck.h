#pragma once

#include <QString>

// When the end of a measuring cycle prints the chart on its own: the set time
// must be a full "hh:mm" text, and the time of day must have reached it
// without passing "23:59". Texts are compared code unit by code unit, so a
// set time such as "ab:cd" sorts after "23:59" and never prints.
class AutoPrintCheck
{
public:
    static constexpr qsizetype TimeLength = 5;

    static bool timeReached(const QString &vremeAutoPrinta, const QString &nowHhmm);
};
