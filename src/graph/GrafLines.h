#pragma once

#include "graph/AxisTicks.h"
#include "graph/ChartMarks.h"
#include "graph/GrafData.h"
#include "graph/LineSummary.h"

#include <QList>
#include <QString>
#include <array>
#include <optional>
#include <utility>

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

    // The stretch of the time axis shown, in minutes; none for the span of
    // the readings.
    using View = std::optional<std::pair<double, double>>;

    // `shown` slots of `table` (records and empty slots after them), a plot
    // of `columns` columns, room for `labelRoom` time labels. The lines
    // break where two readings lie more than three periods apart: the
    // sampling period (`periodMinutes`; 0 when not known) or the day's usual
    // step between readings, whichever is longer; and never for less than a
    // period and a minute, the day log's times being whole minutes.
    // With a `view`, the axis spans it, the labels lie in it, the lines are
    // thinned as finely within it as they would be across the whole plot and
    // hold only what lies in it (and the points just outside, which carry
    // each line to the edge); the value axis stays as for all the readings,
    // so that it holds still while the operator zooms and pans. The value
    // axis also holds the limits of `marks`.
    static GrafLines of(const GrafData &table, int shown, int columns, int labelRoom,
                        double periodMinutes, const View &view = std::nullopt,
                        const ChartMarks &marks = {});

    // The time labels of the first `shown` slots for room for `labelRoom`,
    // within `view` when there is one.
    static QList<Label> labelsOf(const GrafData &table, int shown, int labelRoom,
                                 const View &view = std::nullopt);

    // The points of `line` that draw it within [from, to]: those in it and
    // the neighbours of each, in runs as before.
    static LineSummary::Line within(const LineSummary::Line &line, double from, double to);

    // The records shown of `table` and their time span.
    static int recordsShown(const GrafData &table, int shown);
    static std::pair<double, double> span(const GrafData &table, int records);
};
