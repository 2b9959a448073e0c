#pragma once

#include "graph/ChartMarks.h"
#include "history/RangeLines.h"

#include <QColor>
#include <QRect>
#include <QString>
#include <array>

class QPainter;

// Draws a range of days as the range window, --render-range and their
// printed page show it: each probe's lowest to highest reading of each pixel
// column as a pale band, its mean as a line through them, nothing where a
// column has no reading (a day without its file, a silent panel), the alarm
// limits as dashed lines, the dates or times along the bottom and the values
// up the left.
class RangePainter
{
public:
    struct Style
    {
        std::array<QColor, 4> probes;
        QColor background;
        QColor labels;
        QColor grid;
        qreal penWidth = 1.5;
    };
    static Style screenStyle();
    static Style paperStyle();

    // The room the plot takes inside `area` (the labels go around it).
    static QRect plotRect(const QRect &area);
    // The columns to ask RangeLines for: one a pixel of the plot.
    static int columnsFor(const QRect &area) { return std::max(plotRect(area).width(), 1); }

    // Draws `range` (made for columnsFor(area) columns) into `area`.
    static void paint(QPainter &painter, const QRect &area, const RangeLines::Result &range,
                      const Style &style, const ChartMarks &marks = {}, const QString &unit = {});

    // What the pointer over column `column` of `range` is told: the column's
    // time and each probe's lowest, highest and mean reading, each probe
    // named by its label from the settings where it has one.
    static QString columnText(const RangeLines::Result &range, int column, const QString &unit,
                              const std::array<QString, 4> &names = {});
};
