#pragma once

#include "alarm/AlarmSummary.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

// How the program words an alarm for the operator: on the status line, in
// the alarm list and on the printed page.
namespace AlarmDescription {

// A reading or limit as the panel's values read: as few digits as give the
// reading back ("81.2"); empty for none.
QString number(std::optional<double> value);

// The status line's words for an alarm: "V01 High 81.2 > 80 since 14:05",
// "V02 No reading since 14:05", "Panel lost since 14:05"; a cleared one ends
// "cleared 14:20".
QString line(const AlarmSummary &alarm);

// One change as the printed page lists it: "14:05:10  V01 High active 81.2 > 80",
// "14:20:00  Panel lost cleared".
QString eventLine(const AlarmEvent &event);

// The day's alarms as the printed page lists them, one entry for each time an
// alarm became active: "08:00 V01 High 81.5 > 80, cleared 08:30", "09:00 Panel
// lost, still active".
QStringList dayList(const std::vector<AlarmEvent> &events);

// The stretches each alarm of `events` (one day's, in order) was active: from
// its "active" to its "cleared"; one still active at the end runs to `end`.
QList<std::pair<QDateTime, QDateTime>> activePeriods(const std::vector<AlarmEvent> &events,
                                                     const QDateTime &end);

} // namespace AlarmDescription
