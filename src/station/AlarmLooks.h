#pragma once

#include "alarm/AlarmSummary.h"
#include "panel/ValueAlarm.h"

#include <QString>
#include <array>
#include <optional>
#include <vector>

// What a window paints of the alarms as they stand: the look of each value
// box, and the alarm line with its tooltip.
struct AlarmLooks
{
    // Value box k at [k - 1]: flashing while an alarm of its probe waits to
    // be acknowledged, steady while one is active.
    std::array<ValueAlarm, 4> values{};
    // The newest alarm in words, with the count of the others; empty: none.
    QString line;
    // Every alarm with its state, one a line.
    QString toolTip;
    // Any alarm waits to be acknowledged: the line flashes.
    bool waiting = false;

    static AlarmLooks of(const std::vector<AlarmSummary> &alarms,
                         const std::optional<AlarmSummary> &newest);

    bool operator==(const AlarmLooks &) const = default;
};
