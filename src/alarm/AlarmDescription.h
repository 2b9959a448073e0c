#pragma once

#include "alarm/AlarmSummary.h"

#include <QString>
#include <optional>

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

} // namespace AlarmDescription
