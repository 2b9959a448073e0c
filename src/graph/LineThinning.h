#pragma once

#include <QList>
#include <QPointF>

// A line of many more points than the chart has pixel columns draws the same
// as one that keeps, in each column, only its lowest and highest point: the
// chart then strokes a few thousand points instead of a hundred thousand.
namespace LineThinning {

// Points in rising x; splits the x range of the line into `columns` equal
// columns and keeps, per column, its lowest and highest point in x order,
// and always the first and last point. Lines of at most 2 * columns points
// come back unchanged.
QList<QPointF> thin(const QList<QPointF> &points, int columns);

} // namespace LineThinning
