/*
 * Turns the current alarm summaries into what a window paints. Each of the four value boxes gets
 * its look from the alarms of its probe. The line names the newest alarm and counts the others.
 * The tooltip lists every alarm with its state, and one flag tells whether any alarm awaits
 * acknowledgement.
 */
#include "station/AlarmLooks.h"

#include "alarm/AlarmDescription.h"
#include "alarm/AlarmSource.h"

#include <QStringList>

#include <algorithm>

AlarmLooks AlarmLooks::of(const std::vector<AlarmSummary> &alarms,
                          const std::optional<AlarmSummary> &newest)
{
    AlarmLooks looks;
    // Box k matches probe k - 1.
    for (int k = 1; k <= 4; ++k) {
        ValueAlarm look = ValueAlarm::None;
        for (const AlarmSummary &alarm : alarms) {
            if (alarm.source != AlarmSource::probe(k - 1))
                continue;
            // One unacknowledged alarm decides Flashing at once, so a probe with an acknowledged
            // and an unacknowledged alarm flashes.
            if (alarm.state != AlarmState::ActiveAcknowledged) {
                look = ValueAlarm::Flashing;
                break;
            }
            look = ValueAlarm::Steady;
        }
        looks.values[size_t(k - 1)] = look;
    }
    if (newest) {
        looks.line = AlarmDescription::line(*newest);
        // Counts every other alarm in the list: three alarms give " (+2 more)".
        if (alarms.size() > 1)
            looks.line += QStringLiteral(" (+%1 more)").arg(alarms.size() - 1);
    }
    QStringList all;
    for (const AlarmSummary &alarm : alarms)
        all << AlarmDescription::line(alarm) + QStringLiteral(" (") +
                   AlarmText::state(alarm.state) + QLatin1Char(')');
    looks.toolTip = all.join(QLatin1Char('\n'));
    looks.waiting = std::any_of(alarms.begin(), alarms.end(), [](const AlarmSummary &a) {
        return a.state != AlarmState::ActiveAcknowledged;
    });
    return looks;
}
