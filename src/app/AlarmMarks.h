#pragma once

#include "alarm/AlarmEvent.h"
#include "alarm/AlarmSettings.h"
#include "graph/ChartMarks.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <vector>

// What a day's chart and its printed page show of the alarms: the limits
// set for each probe, the stretches the day's alarms were on, and the day's
// alarms listed under the legend. The screen, Save as image, the printed
// page and --render all take them from here.
namespace AlarmMarks {

// The limits of `settings`, and the stretches the alarms of `events` (the
// journal of `day`) were active, in the chart's minutes from the day's
// midnight; one still active runs to `end`, at most to the day's end.
ChartMarks of(const AlarmSettings &settings, const std::vector<AlarmEvent> &events,
              const QDate &day, const QDateTime &end);

// "Alarms: 08:00 V01 High 81.5 > 80, cleared 08:30; ..." for the printed
// page; empty when the day had none.
QString printed(const std::vector<AlarmEvent> &events);

} // namespace AlarmMarks
