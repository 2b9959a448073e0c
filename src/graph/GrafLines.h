#pragma once

#include "graph/AxisTicks.h"
#include "graph/GrafData.h"
#include "graph/LineSummary.h"

#include <QList>
#include <QString>
#include <array>

// What the chart draws of the first slots of a table: the four lines placed
// by time, thinned to about two points per column of the plot and broken
// where readings are missing, the time span they cover, the value axis that
// holds them and the time labels. The chart window only hands these to its
// series and axes.
struct GrafLines
{
    struct Label
    {
        double place; // minutes, as LineSummary places records
        QString text;
    };

    std::array<LineSummary::Line, GrafData::ValueColumns> lines;
    double from = 0; // the time axis, in minutes
    double to = 1;
    AxisTicks::Range values;
    AxisTicks::ValueFormat valueLabels; // how the value axis writes its labels
    QList<Label> labels;

    // `shown` slots of `table` (records and empty slots after them), a plot
    // of `columns` columns, room for `labelRoom` time labels. The lines
    // break where two readings lie more than three periods apart: the
    // sampling period (`periodMinutes`; 0 when not known) or the day's usual
    // step between readings, whichever is longer; and never for less than a
    // period and a minute, the day log's times being whole minutes.
    static GrafLines of(const GrafData &table, int shown, int columns, int labelRoom,
                        double periodMinutes);

    // The time labels of the first `shown` slots for room for `labelRoom`.
    static QList<Label> labelsOf(const GrafData &table, int shown, int labelRoom);

    // The records shown of `table` and their time span.
    static int recordsShown(const GrafData &table, int shown);
    static std::pair<double, double> span(const GrafData &table, int records);
};
