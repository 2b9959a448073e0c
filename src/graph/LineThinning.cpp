/*
 * Thins a list of points by passing it to thinPoints by index.
 */
#include "graph/LineThinning.h"

QList<QPointF> LineThinning::thin(const QList<QPointF> &points, int columns)
{
    return thinPoints(
        points.size(), [&points](qsizetype i) { return points[i]; }, columns);
}
