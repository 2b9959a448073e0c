#include "graph/LineThinning.h"

#include <algorithm>

QList<QPointF> LineThinning::thin(const QList<QPointF> &points, int columns)
{
    columns = std::max(columns, 1);
    const qsizetype n = points.size();
    if (n <= 2 * qsizetype(columns))
        return points;

    const double x0 = points.front().x();
    const double width = points.back().x() - x0;
    if (!(width > 0))
        return points;
    const double scale = columns / width;
    auto columnOf = [&](const QPointF &p) {
        return std::min(int((p.x() - x0) * scale), columns - 1);
    };

    QList<QPointF> out;
    out.reserve(2 * qsizetype(columns) + 2);
    out.append(points.front());
    qsizetype i = 1;
    while (i < n - 1) {
        const int column = columnOf(points[i]);
        qsizetype low = i;
        qsizetype high = i;
        for (++i; i < n - 1 && columnOf(points[i]) == column; ++i) {
            if (points[i].y() < points[low].y())
                low = i;
            if (points[i].y() > points[high].y())
                high = i;
        }
        out.append(points[std::min(low, high)]);
        if (low != high)
            out.append(points[std::max(low, high)]);
    }
    out.append(points.back());
    return out;
}
