/*
 * Builds the alarm marks for one day's chart. The limits come from the settings, and the active
 * stretches come from the journal's events converted to minutes after the day's midnight.
 * printed() turns the same events into one "Alarms: ..." line.
 */
#include "app/AlarmMarks.h"

#include "alarm/AlarmDescription.h"

#include <algorithm>

namespace AlarmMarks {

ChartMarks of(const AlarmSettings &settings, const std::vector<AlarmEvent> &events,
              const QDate &day, const QDateTime &end)
{
    ChartMarks marks;
    // Each limit carries its probe's index k. Probes without settings add nothing, and neither do
    // limits that are not set.
    for (int k = 0; k < int(settings.probes.size()); ++k) {
        const std::optional<AlarmSettings::Probe> &probe = settings.probes[size_t(k)];
        if (!probe)
            continue;
        for (const std::optional<double> &limit :
             {probe->highHigh, probe->high, probe->low, probe->lowLow})
            if (limit)
                marks.limits.append({k, *limit});
    }
    // Without a valid day there is nothing to place stretches against, so only the limits are
    // returned.
    if (!day.isValid())
        return marks;
    const QDateTime dayEnd(day, QTime(23, 59, 59));
    // Minutes after the day's midnight: 08:30:30 gives 510.5, and a time on the next day adds
    // 1440.
    const auto minutes = [&day](const QDateTime &when) {
        return double(day.daysTo(when.date())) * 1440 +
               when.time().msecsSinceStartOfDay() / 60000.0;
    };
    // An alarm still active ends at `end`, but never later than 23:59:59 of the day.
    for (const auto &[from, to] : AlarmDescription::activePeriods(events, std::min(end, dayEnd)))
        marks.alarmPeriods.append({minutes(from), minutes(to)});
    return marks;
}

QString printed(const std::vector<AlarmEvent> &events)
{
    const QStringList alarms = AlarmDescription::dayList(events);
    if (alarms.isEmpty())
        return {};
    return QStringLiteral("Alarms: ") + alarms.join(QStringLiteral("; "));
}

} // namespace AlarmMarks
