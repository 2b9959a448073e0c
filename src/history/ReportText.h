#pragma once

#include "history/PeriodReport.h"

#include <QString>
#include <QStringList>

// How the period report words its numbers, on paper and in a saved PDF: one
// home for the texts, so the page only lays them out.
namespace ReportText {

// "01.11.2026 – 30.11.2026"; one day alone is "03.11.2026".
QString days(const QDate &from, const QDate &to);
// A stretch of time to the second, its units from days down, zeros left
// out: "45 s", "1 h 30 min", "2 d 3 h 10 min 5 s"; "0 s" for none.
QString duration(qint64 seconds);
// "1 gap", "3 gaps", "0 gaps".
QString counted(qint64 count, const char *one, const char *many);
// A reading as the panel gave it, with the unit: "81.2 °C".
QString value(double value, const QString &unit);
// Days as a list that keeps each one: a run of days one after the other as
// its first and last, "24.10.2026–29.10.2026, 31.10.2026".
QString dayList(const QList<QDate> &days);
// A name from the settings as shown: trimmed, without its closing colon
// ("Cold room:" is "Cold room").
QString name(const QString &label);
// "43185 readings of 43200 expected (99.97 %)"; without a step only the
// readings taken. Never above 100 %: readings can outnumber the steps when
// the sampling time was changed within a day.
QString completeness(const PeriodReport::Result &result);
// The step the readings were logged at: "1 min", or "10 s to 5 min 8 s"
// when the days had different ones; empty when there is none.
QString step(const PeriodReport::Result &result);
// The heading of the gap list: "Gaps longer than 3 sampling periods (27 s): 2".
QString gapHeading(const PeriodReport::Result &result);
// Day files dated after today, named: their readings are counted apart.
QString futureDays(const PeriodReport::Result &result);
// Day files read without their damaged lines, one sentence each: "Skipped
// 1 damaged line in .../261024.txt (line 37); the rest of the day is read."
QStringList damagedDays(const PeriodReport::Result &result);
// One gap: "03.11.2026 13:00:00   1 h 30 min".
QString gap(const PeriodReport::Gap &gap);

// One probe's line of the table, cell by cell.
struct ProbeRow
{
    QString probe;    // "V01 Cold room"
    QString readings; // "43185"
    QString minimum;  // "2.5 °C"
    QString minimumAt;
    QString maximum;
    QString maximumAt; // "03.11.2026 14:05"
    QString mean;      // "4.37 °C"
    QString above;     // "> 8 °C: 2 h 10 min"; empty without an upper limit
    QString below;     // "< 2 °C: 0 s"; empty without a lower limit
};
// `label` is the probe's name in the settings ("Cold room:"); its colon is
// left out.
ProbeRow probeRow(int probe, const PeriodReport::Probe &stats, const QString &label,
                  const QString &unit);

} // namespace ReportText
