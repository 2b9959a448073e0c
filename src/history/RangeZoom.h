#pragma once

#include <QDate>

#include <utility>

// The range window's wheel: fewer or more days around the day under the
// pointer, which stays where it was across the plot. Whole days, as the
// date fields show them.
class RangeZoom
{
public:
    // Each step shows this many times fewer (in) or more (out) days.
    static constexpr double StepFactor = 1.5;
    // At most ten years: further out a column holds weeks, and the days are
    // then better chosen with the date fields.
    static constexpr int MaxDays = 3653;

    // FROM..TO after `steps` steps of the wheel (positive: in, negative:
    // out) with the pointer at `fraction` of the plot's width (0 its left
    // edge, 1 its right). At least one day; zooming out always adds one.
    static std::pair<QDate, QDate> zoomed(const QDate &from, const QDate &to, double fraction,
                                          int steps);
};
