#include "graph/TimeZoom.h"
#include "graph/GrafLines.h"

#include <gtest/gtest.h>

namespace {

using Span = TimeZoom::Span;

// Zooming keeps the place under the pointer where it was, stays within the
// readings, stops at the least span and ends once it spans all again.
TEST(TimeZoom, ZoomAndPanStayWithinTheReadings)
{
    const Span day{480, 1080}; // 08:00 to 18:00
    struct Step
    {
        const char *what;
        enum
        {
            Zoom,
            Pan,
            Reset
        } action;
        double at;     // zoom: the place kept; pan: minutes
        double factor; // zoom only
        Span shown;
        bool active;
    };
    const Step steps[] = {
        {"in around the middle", Step::Zoom, 780, 0.5, {630, 930}, true},
        {"in around 12:00 keeps 12:00 in place", Step::Zoom, 720, 0.5, {675, 825}, true},
        {"pan later", Step::Pan, 60, 0, {735, 885}, true},
        {"pan past the end stops at it", Step::Pan, 1000, 0, {930, 1080}, true},
        {"pan past the start stops at it", Step::Pan, -5000, 0, {480, 630}, true},
        {"out around the left edge", Step::Zoom, 480, 2, {480, 780}, true},
        // 500 lies a fifteenth of the way along 480 to 780, and stays there.
        {"far in stops at the least span",
         Step::Zoom,
         500,
         1e-6,
         {500 - 2 / 15.0, 502 - 2 / 15.0},
         true},
        {"in again there changes nothing",
         Step::Zoom,
         500,
         0.1,
         {500 - 2 / 15.0, 502 - 2 / 15.0},
         true},
        {"a pointer left of the plot counts as its edge",
         Step::Zoom,
         0,
         10,
         {500 - 2 / 15.0, 520 - 2 / 15.0},
         true},
        {"out beyond all of it ends the zoom", Step::Zoom, 600, 1000, day, false},
        {"pan without a zoom does nothing", Step::Pan, 30, 0, day, false},
        {"nonsense factors do nothing", Step::Zoom, 600, -1, day, false},
        {"in", Step::Zoom, 600, 0.1, {588, 648}, true},
        {"reset", Step::Reset, 0, 0, day, false},
    };
    TimeZoom zoom;
    for (const Step &step : steps) {
        switch (step.action) {
        case Step::Zoom:
            zoom.zoom(day, step.at, step.factor);
            break;
        case Step::Pan:
            zoom.pan(day, step.at);
            break;
        case Step::Reset:
            zoom.reset();
            break;
        }
        const Span shown = zoom.range(day);
        EXPECT_NEAR(shown.first, step.shown.first, 1e-9) << step.what;
        EXPECT_NEAR(shown.second, step.shown.second, 1e-9) << step.what;
        EXPECT_EQ(zoom.active(), step.active) << step.what;
    }
}

// The readings shown move (a new reading, another window of records): the
// stretch keeps its length and moves inside them, or shows all of them
// when they are shorter.
TEST(TimeZoom, AStretchFollowsReadingsThatMove)
{
    TimeZoom zoom;
    zoom.zoom({0, 100}, 90, 0.1); // 81 to 91
    const struct
    {
        Span readings, shown;
    } cases[] = {
        {{0, 200}, {81, 91}},  // the day grew: it stays
        {{85, 200}, {85, 95}}, // earlier readings gone: moved in
        {{0, 50}, {40, 50}},
        {{0, 8}, {0, 8}}, // shorter than the stretch: all of them
    };
    for (const auto &c : cases) {
        const Span shown = zoom.range(c.readings);
        EXPECT_NEAR(shown.first, c.shown.first, 1e-9) << c.readings.first;
        EXPECT_NEAR(shown.second, c.shown.second, 1e-9) << c.readings.first;
    }
}

// What a zoomed chart draws of a line: the points in the stretch and one
// on each side of it, so each piece of line runs to the edge; a piece that
// crosses the stretch without a point in it is kept; runs stay apart.
TEST(GrafLinesWithin, KeepsWhatDrawsTheStretch)
{
    LineSummary::Line line;
    line.points = {{0, 1},   {10, 2}, {20, 3}, {30, 4}, {40, 5}, // run 0
                   {100, 6}, {200, 7}};                          // run 1: a long step
    line.runStarts = {0, 5};
    struct Case
    {
        double from, to;
        QList<qreal> xs;
        QList<qsizetype> runStarts;
    };
    const Case cases[] = {
        {12, 28, {10, 20, 30}, {0}},
        {20, 20, {10, 20, 30}, {0}},
        {35, 120, {30, 40, 100, 200}, {0, 2}},
        {120, 130, {100, 200}, {0}}, // between two points of a run
        {50, 60, {}, {}},            // between the runs: nothing
        {-10, 300, {0, 10, 20, 30, 40, 100, 200}, {0, 5}},
    };
    for (const Case &c : cases) {
        const LineSummary::Line kept = GrafLines::within(line, c.from, c.to);
        QList<qreal> xs;
        for (const QPointF &p : kept.points)
            xs << p.x();
        EXPECT_EQ(xs, c.xs) << c.from << " " << c.to;
        EXPECT_EQ(kept.runStarts, c.runStarts) << c.from << " " << c.to;
    }
}

} // namespace
