#pragma once

#include <QDate>
#include <QString>

// Which runs of days the commands that read day after day can be asked for.
// Day files are named by the year's last two digits ("yymmdd.txt"), so a
// run of a hundred years or more would meet the same file twice, under two
// years; and a moment is counted in nanoseconds since 1970, which holds only
// the days from firstDay() to lastDay() (whatever the time zone).
class DayRange
{
public:
    static constexpr int NameYears = 100;
    static QDate firstDay() { return QDate(1678, 1, 1); }
    static QDate lastDay() { return QDate(2262, 4, 10); }

    // Empty when FROM..TO (FROM not after TO) can be read; else why not, as
    // the end of a sentence that begins with the command's name.
    static QString refusal(const QDate &from, const QDate &to);
};
