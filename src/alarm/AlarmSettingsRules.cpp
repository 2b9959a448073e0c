/*
 * Checks setting values and how a probe's limits fit together, giving the words that follow a
 * value's name, or nothing. problem looks at one value by its kind, key names a limit, and clashes
 * compares the limits pair by pair.
 */
#include "alarm/AlarmSettingsRules.h"

#include <cmath>

namespace AlarmSettingsRules {

QString notANumber()
{
    return QStringLiteral("is not a number");
}

QString problem(Kind kind, double value)
{
    const auto moreThan = [](double most, const char *unit) {
        // Written with no decimals: MaxDelaySeconds gives "is more than 86400 seconds".
        return QStringLiteral("is more than %1 %2").arg(most, 0, 'f', 0).arg(QLatin1String(unit));
    };
    if (kind == Kind::Limit)
        return {};
    // Sign comes first, so lost=-2.5 reads "is negative", while lost=2.5 passes the range and
    // fails as not whole.
    if (value < 0)
        return QStringLiteral("is negative");
    if (kind == Kind::Delay && value > MaxDelaySeconds)
        return moreThan(MaxDelaySeconds, "seconds");
    if (kind == Kind::Lost && value > MaxLostCycles)
        return moreThan(MaxLostCycles, "cycles");
    if (kind == Kind::Lost && value != std::floor(value))
        return QStringLiteral("is not a whole number of cycles");
    return {};
}

QString key(Limit limit)
{
    switch (limit) {
    case Limit::HighHigh:
        return QStringLiteral("highhigh");
    case Limit::High:
        return QStringLiteral("high");
    case Limit::Low:
        return QStringLiteral("low");
    case Limit::LowLow:
        return QStringLiteral("lowlow");
    }
    // Reached only for a value outside the enum.
    return {};
}

std::vector<Clash> clashes(const AlarmSettings::Probe &probe)
{
    std::vector<Clash> found;
    // High and Low that do not fit count in no later check.
    const bool apart = !(probe.high && probe.low && *probe.high <= *probe.low);
    if (!apart)
        found.push_back({Limit::High, Limit::Low, QStringLiteral("is not above")});
    if (apart && probe.highHigh && probe.high && *probe.highHigh < *probe.high)
        found.push_back({Limit::HighHigh, Limit::High, QStringLiteral("is below")});
    if (apart && probe.lowLow && probe.low && *probe.lowLow > *probe.low)
        found.push_back({Limit::LowLow, Limit::Low, QStringLiteral("is above")});
    return found;
}

} // namespace AlarmSettingsRules
