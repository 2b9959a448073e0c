#pragma once

// How a value box shows its probe's alarms: flashing while one waits to be
// acknowledged, steady in the alarm colour while one is active.
enum class ValueAlarm
{
    None,
    Flashing,
    Steady
};
