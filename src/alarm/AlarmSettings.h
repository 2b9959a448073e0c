#pragma once

#include "alarm/AlarmSource.h"

#include <array>
#include <optional>

// What the alarms watch, and how they behave: the limits of each probe and the
// panel's own alarm, as quenovarsAlarms.ini holds them (see AlarmSettingsFile).
// A probe without settings raises nothing; no settings at all, no alarms.
struct AlarmSettings
{
    // The panel's alarm counts this many cycles without a reply, unless told.
    static constexpr int DefaultPanelLost = 3;

    // One probe's alarms ([V01]..[V04]).
    struct Probe
    {
        // A limit that is not set raises nothing. High and HighHigh are two
        // alarms of their own, both active when both are passed; so are Low
        // and LowLow.
        std::optional<double> highHigh;
        std::optional<double> high;
        std::optional<double> low;
        std::optional<double> lowLow;
        // An active limit alarm clears only once the value is back inside its
        // limit by this much (high - deadband, low + deadband).
        double deadband = 0;
        // Seconds a condition must hold, reading after reading, before it is
        // an alarm; 0 raises it at the first reading.
        double delay = 0;
        // No reading after this many cycles in a row without a value; 0 is off.
        int lost = 0;
        // A cleared alarm stays until acknowledged.
        bool latch = false;

        bool operator==(const Probe &) const = default;
    };

    // The panel's own alarm ([Panel]): no reply at all for `lost` cycles in a
    // row, or a port that failed; `lost` 0 is off.
    struct Panel
    {
        int lost = DefaultPanelLost;
        double delay = 0;
        bool latch = false;

        bool operator==(const Panel &) const = default;
    };

    std::array<std::optional<Probe>, AlarmSource::ProbeCount> probes;
    std::optional<Panel> panel;

    // Whether any alarm is watched at all (a site without alarms publishes
    // none and shows none).
    bool watchesAnything() const
    {
        for (const std::optional<Probe> &probe : probes)
            if (probe)
                return true;
        return panel && panel->lost > 0;
    }

    bool operator==(const AlarmSettings &) const = default;
};
