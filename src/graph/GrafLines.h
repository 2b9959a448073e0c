#pragma once

#include "graph/AxisTicks.h"
#include "graph/GrafData.h"

#include <QList>
#include <QPointF>
#include <array>

// What the chart draws of the first slots of a table: the four lines, thinned
// to about two points per column of the plot, the value axis that holds them,
// and the records that carry a time label. The chart window only hands these
// to its series and axes.
struct GrafLines
{
    std::array<QList<QPointF>, GrafData::ValueColumns> lines; // points (record, value)
    AxisTicks::Range values;
    QList<int> labelled;

    // `shown` slots of `table` (records and empty slots after them), a plot
    // of `columns` columns, room for `labelRoom` time labels.
    static GrafLines of(const GrafData &table, int shown, int columns, int labelRoom);

    // The records of the first `shown` slots that carry a time label.
    static QList<int> labelledRecords(const GrafData &table, int shown, int labelRoom);
};
