#pragma once

#include <QList>
#include <QPointF>

#include <algorithm>

// A line of many more points than the chart has pixel columns draws the same
// as one that keeps, in each column, only its lowest and highest point: the
// chart then strokes a few thousand points instead of a hundred thousand.
namespace LineThinning {

// `count` points in rising x, the i-th given by `at(i)`: splits the x range
// of the line into `columns` equal columns and keeps, per column, its lowest
// and highest point in x order, and always the first and last point. Lines
// of at most 2 * columns points come back whole. The points are asked for
// one at a time, so a long line never needs to be held as a list.
template <typename At> QList<QPointF> thinPoints(qsizetype count, At at, int columns)
{
    columns = std::max(columns, 1);
    QList<QPointF> out;
    const auto all = [&] {
        out.reserve(count);
        for (qsizetype i = 0; i < count; ++i)
            out.append(at(i));
        return out;
    };
    if (count <= 2 * qsizetype(columns))
        return all();
    const QPointF first = at(0);
    const QPointF last = at(count - 1);
    const double x0 = first.x();
    const double width = last.x() - x0;
    if (!(width > 0))
        return all();
    const double scale = columns / width;
    auto columnOf = [&](const QPointF &p) {
        return std::min(int((p.x() - x0) * scale), columns - 1);
    };

    out.reserve(2 * qsizetype(columns) + 2);
    out.append(first);
    qsizetype i = 1;
    QPointF p = at(i);
    while (i < count - 1) {
        const int column = columnOf(p);
        QPointF low = p;
        QPointF high = p;
        qsizetype lowAt = i;
        qsizetype highAt = i;
        for (++i; i < count - 1; ++i) {
            p = at(i);
            if (columnOf(p) != column)
                break;
            if (p.y() < low.y()) {
                low = p;
                lowAt = i;
            }
            if (p.y() > high.y()) {
                high = p;
                highAt = i;
            }
        }
        out.append(lowAt <= highAt ? low : high);
        if (lowAt != highAt)
            out.append(lowAt <= highAt ? high : low);
    }
    out.append(last);
    return out;
}

// The same over a list of points.
QList<QPointF> thin(const QList<QPointF> &points, int columns);

} // namespace LineThinning
