#pragma once

#include "alarm/AlarmEvent.h"

#include <QDateTime>
#include <QString>
#include <optional>

// One alarm that is not back to normal, as the alarm list, the status line
// and the broker's retained alarm topic show it.
struct AlarmSummary
{
    QString source; // "V01".."V04", or "Panel"
    AlarmCondition condition = AlarmCondition::High;
    AlarmState state = AlarmState::ActiveUnacknowledged;
    QDateTime since;             // when it became active (first, for one raised again soon)
    QDateTime cleared;           // when it cleared; null while active
    std::optional<double> value; // the latest reading that bore on it
    std::optional<double> limit; // the limit, for the limit conditions

    bool operator==(const AlarmSummary &) const = default;
};
