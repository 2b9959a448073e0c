#pragma once

#include "alarm/AlarmSettings.h"

#include <QString>
#include <vector>

// What each alarm setting may be, wherever it comes from: read from
// quenovarsAlarms.ini or typed in the alarm settings dialog. Each check
// gives the words that follow the value's name ("delay=-5 is negative"), or
// nothing when the value can be used.
namespace AlarmSettingsRules {

// Longer than any on-delay a process needs; it keeps the seconds far within
// what the engine counts in milliseconds.
inline constexpr double MaxDelaySeconds = 24 * 60 * 60;
// More cycles than a year of the slowest sampling.
inline constexpr double MaxLostCycles = 1e6;

// What a number stands for, and so what it may be.
enum class Kind
{
    Limit,    // any number
    Deadband, // from 0 up
    Delay,    // seconds, 0 to MaxDelaySeconds
    Lost,     // whole cycles, 0 to MaxLostCycles
};

// For a value that is no number at all.
QString notANumber();

// Why `value` cannot be a setting of this kind: "is negative", "is more than
// 86400 seconds", "is not a whole number of cycles"; empty when it can.
QString problem(Kind kind, double value);

// One of a probe's four limits.
enum class Limit
{
    HighHigh,
    High,
    Low,
    LowLow
};
// Its key in the file, and its name for the operator: "highhigh".
QString key(Limit limit);

// A limit that does not fit with another: `limit` is at fault, `why`
// ("is not above", "is below", "is above") measures it against `other`.
struct Clash
{
    Limit limit;
    Limit other;
    QString why;
};

// The limits of `probe` that do not fit together, in the order they are
// checked: High not above Low (both are at fault: neither can be an alarm,
// and neither counts in the later checks), HighHigh below High, LowLow above
// Low. A limit that is not set clashes with nothing.
std::vector<Clash> clashes(const AlarmSettings::Probe &probe);

} // namespace AlarmSettingsRules
