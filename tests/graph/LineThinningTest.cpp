/*
 * Checks that LineThinning::thin shrinks a line to about two points per column while keeping its
 * first and last point, its x order, only points of the input, and the lowest and highest y that
 * fell in each column. columnSpans bins points by x into columns across the line's own x range and
 * records each column's y extremes, so comparing the spans of the input and the thinned line shows
 * that no extreme was lost. Lines short enough, and empty ones, must come back unchanged.
 */
#include "graph/LineThinning.h"

#include <QtGlobal>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <map>

namespace {

// Lowest and highest y of each column, as the thinning splits the x range.
std::map<int, std::pair<double, double>> columnSpans(const QList<QPointF> &points, int columns)
{
    std::map<int, std::pair<double, double>> spans;
    const double x0 = points.front().x();
    // Needs at least two points, with the last x differing from the first. Example: 4800 points
    // with x from 0 to 4799 and 1280 columns give a scale of about 0.2667.
    const double scale = columns / (points.back().x() - x0);
    for (const QPointF &p : points) {
        // The last point lands exactly on columns (4799 × 0.2667 = 1280), so it is clamped into
        // the final column.
        const int c = std::min(int((p.x() - x0) * scale), columns - 1);
        auto [it, fresh] = spans.try_emplace(c, p.y(), p.y());
        if (!fresh) {
            it->second.first = std::min(it->second.first, p.y());
            it->second.second = std::max(it->second.second, p.y());
        }
    }
    return spans;
}

TEST(LineThinningTable, KeepsEachColumnsSpanWithFewerPoints)
{
    struct Case
    {
        const char *what;
        int points;
        int columns;
        double (*y)(int);
    };
    // A single spike at record 61234 must survive, and a flat line has equal low and high in every
    // column.
    const Case cases[] = {
        {"noisy day", 4800, 1280,
         [](int r) { return 20 + std::sin(r / 50.0) + (r * 7 % 11) * 0.1; }},
        {"spike in one record", 100000, 512, [](int r) { return r == 61234 ? 99.0 : 1.0; }},
        {"steady value", 10000, 512, [](int) { return 4.0; }},
        {"falling line", 3000, 1000, [](int r) { return -0.5 * r; }},
    };
    for (const Case &c : cases) {
        QList<QPointF> line;
        for (int r = 0; r < c.points; ++r)
            line.append(QPointF(r, c.y(r)));
        const QList<QPointF> thin = LineThinning::thin(line, c.columns);
        // Room for a low and a high point per column plus the two end points.
        EXPECT_LE(thin.size(), 2 * c.columns + 2) << c.what;
        EXPECT_EQ(thin.front(), line.front()) << c.what;
        EXPECT_EQ(thin.back(), line.back()) << c.what;
        EXPECT_TRUE(
            std::is_sorted(thin.begin(), thin.end(),
                           [](const QPointF &a, const QPointF &b) { return a.x() < b.x(); }))
            << c.what;
        // Only original points, and every column spans what it spanned.
        for (const QPointF &p : thin)
            EXPECT_EQ(p.y(), c.y(int(p.x()))) << c.what;
        // The thinned line keeps both end points, so its x0 and scale match the input's and each
        // point bins to the same column in both calls.
        EXPECT_EQ(columnSpans(thin, c.columns), columnSpans(line, c.columns)) << c.what;
    }
}

TEST(LineThinningTable, ShortLinesComeBackAsTheyAre)
{
    QList<QPointF> line;
    for (int r = 0; r < 200; ++r)
        line.append(QPointF(r, r % 3));
    // Expects 200 points over 100 columns back exactly as given.
    EXPECT_EQ(LineThinning::thin(line, 100), line);
    EXPECT_EQ(LineThinning::thin({}, 100), QList<QPointF>());
}

} // namespace
