#include "core/DayRange.h"

QString DayRange::refusal(const QDate &from, const QDate &to)
{
    const auto iso = [](const QDate &day) { return day.toString(Qt::ISODate); };
    if (from < firstDay() || to > lastDay())
        return QStringLiteral("only the days from %1 to %2 can be read: their moments are "
                              "counted in nanoseconds since 1970, which go no further.")
            .arg(iso(firstDay()), iso(lastDay()));
    // Two days of the run share a file name exactly when the last day, a
    // hundred years back, is still in the run.
    if (to.addYears(-NameYears) >= from)
        return QStringLiteral("the days from %1 to %2 span %3 years or more; day files are "
                              "named by the year's last two digits (%4.txt), so %5 and %6 "
                              "would be read from the same file. Ask for fewer days.")
            .arg(iso(from), iso(to))
            .arg(NameYears)
            .arg(to.toString(QStringLiteral("yyMMdd")), iso(to.addYears(-NameYears)), iso(to));
    return {};
}
