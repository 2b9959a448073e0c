#pragma once

#include <QList>
#include <utility>

// What the chart draws beside the readings: the alarm limits, each a thin
// line across the plot in its probe's colour, and the stretches of time an
// alarm was on, marked along the time axis.
struct ChartMarks
{
    struct Limit
    {
        int line = 0; // 0..3: V01..V04
        double value = 0;
        bool operator==(const Limit &) const = default;
    };
    QList<Limit> limits;
    // From and to, in minutes as the chart places readings (from the
    // midnight before the day's first reading).
    QList<std::pair<double, double>> alarmPeriods;

    bool isEmpty() const { return limits.isEmpty() && alarmPeriods.isEmpty(); }
    bool operator==(const ChartMarks &) const = default;
};
