#include "history/ui/RangePainter.h"

#include <optional>

#include "graph/AxisTicks.h"
#include "ui/Colours.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QPaintEngine>
#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {
constexpr int LeftRoom = 64;
constexpr int BottomRoom = 28;
constexpr int TopRoom = 10;
constexpr int RightRoom = 12;
// Rows of a band filled in one go on the screen (see the bands below).
constexpr double BandRows = 64;
} // namespace

RangePainter::Style RangePainter::screenStyle()
{
    return {Colours::probesOnScreen(), Qt::black, Qt::white, QColor(96, 96, 96), 1.5};
}

RangePainter::Style RangePainter::paperStyle()
{
    return {Colours::probesOnPaper(), Qt::white, Qt::black, QColor(160, 160, 160), 1.5};
}

QRect RangePainter::plotRect(const QRect &area)
{
    return area.adjusted(LeftRoom, TopRoom, -RightRoom, -BottomRoom);
}

void RangePainter::paint(QPainter &painter, const QRect &area, const RangeLines::Result &range,
                         const Style &style, const ChartMarks &marks, const QString &unit)
{
    painter.save();
    painter.fillRect(area, style.background);
    const QRect plot = plotRect(area);
    if (plot.width() < 2 || plot.height() < 2) {
        painter.restore();
        return;
    }
    const int columns = int(range.columns.size());

    // The values' span: every reading shown and the limits.
    double low = std::numeric_limits<double>::max();
    double high = std::numeric_limits<double>::lowest();
    for (const DaySummary::Slot &slot : range.columns)
        for (const DaySummary::Stat &stat : slot)
            if (!stat.isEmpty()) {
                low = std::min(low, double(stat.min));
                high = std::max(high, double(stat.max));
            }
    for (const ChartMarks::Limit &limit : marks.limits)
        if (std::isfinite(limit.value)) {
            low = std::min(low, limit.value);
            high = std::max(high, limit.value);
        }
    const AxisTicks::Range values =
        low <= high ? AxisTicks::niceRange(low, high) : AxisTicks::niceRange(0, 1);
    const AxisTicks::ValueFormat format = AxisTicks::valueFormat(values);
    const auto yOf = [&](double v) {
        return plot.bottom() - (v - values.min) / (values.max - values.min) * plot.height();
    };
    const auto xOf = [&](double column) {
        return plot.left() + column * plot.width() / std::max(columns, 1);
    };

    // Grid and labels.
    // Sized in pixels of the area, so that a page drawn scaled keeps the
    // proportions of the screen.
    QFont font = painter.font();
    font.setPixelSize(11);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    painter.setPen(QPen(style.grid, 1));
    for (int t = 0; t < values.ticks; ++t) {
        const double v = values.min + (values.max - values.min) * t / (values.ticks - 1);
        const double y = yOf(v);
        painter.setPen(QPen(style.grid, 1));
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter.setPen(style.labels);
        painter.drawText(QRectF(area.left(), y - 10, LeftRoom - 6, 20),
                         Qt::AlignRight | Qt::AlignVCenter, format.text(v));
    }
    for (const RangeLines::Label &label : range.labels) {
        const double x = xOf(label.column);
        painter.setPen(QPen(style.grid, 1));
        painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
        painter.setPen(style.labels);
        const int width = metrics.horizontalAdvance(label.text) + 8;
        // Under its line, but kept inside the area: the last label stands at
        // the plot's right edge, closer to the area's edge than half its width.
        const double left = std::max(std::min(x - width / 2.0, double(area.right() + 1 - width)),
                                     double(area.left()));
        painter.drawText(QRectF(left, plot.bottom() + 4, width, BottomRoom - 6),
                         Qt::AlignHCenter | Qt::AlignTop, label.text);
    }
    if (!unit.isEmpty()) {
        painter.save();
        painter.translate(area.left() + 12, plot.center().y());
        painter.rotate(-90);
        painter.drawText(QRectF(-60, -10, 120, 20), Qt::AlignCenter, unit);
        painter.restore();
    }

    // Each probe: its band, then its mean broken where a column has none.
    painter.setClipRect(plot);
    // (Rows of the device: a screen of two pixels to the point has twice as
    // many.)
    const bool raster =
        painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Raster;
    const double pieceRows =
        raster ? BandRows / std::max(std::abs(painter.deviceTransform().m22()), 1.0)
               : std::numeric_limits<double>::infinity();
    for (int k = 0; k < DaySummary::Probes; ++k) {
        // The band: a rectangle on each column from its lowest to its highest
        // reading, at least a pixel high. Filled, not stroked. On the screen
        // and in images, Qt hands a fill of more than about a hundred rows to
        // its threads; for a column a pixel or two wide the hand-over costs a
        // hundred times the fill (a year took 25 ms rather than 1.5), so
        // there a tall column is filled a few dozen rows at a time, the
        // pieces meeting on the same edge. On paper it stays one rectangle.
        QColor band = style.probes[size_t(k)];
        band.setAlpha(70);
        painter.setRenderHint(QPainter::Antialiasing, false);
        for (int c = 0; c < columns; ++c) {
            const DaySummary::Stat &stat = range.columns[size_t(c)][size_t(k)];
            if (stat.isEmpty())
                continue;
            const double left = xOf(c);
            const double width = std::max(xOf(c + 1) - left, 1.0);
            const double top = yOf(stat.max);
            const double bottom = top + std::max(yOf(stat.min) - top, 1.0);
            for (double y = top; y < bottom; y += pieceRows)
                painter.fillRect(QRectF(left, y, width, std::min(pieceRows, bottom - y)), band);
        }
        painter.setRenderHint(QPainter::Antialiasing, true);
        // The mean, from column to column where both have readings; a column
        // alone between gaps is a dot. Drawn as separate short lines: a year's
        // mean goes up and down on every column, and one long polyline of it
        // is a path the rasterizer takes many times longer to fill.
        painter.setPen(QPen(style.probes[size_t(k)], style.penWidth));
        painter.setBrush(Qt::NoBrush);
        QList<QLineF> lines;
        QList<QPointF> dots;
        std::optional<QPointF> previous;
        for (int c = 0; c < columns; ++c) {
            const DaySummary::Stat &stat = range.columns[size_t(c)][size_t(k)];
            const bool hasNext =
                c + 1 < columns && !range.columns[size_t(c + 1)][size_t(k)].isEmpty();
            if (stat.isEmpty()) {
                previous.reset();
                continue;
            }
            const QPointF point(xOf(c + 0.5), yOf(stat.mean()));
            if (previous)
                lines.append(QLineF(*previous, point));
            else if (!hasNext)
                dots.append(point);
            previous = point;
        }
        painter.drawLines(lines);
        painter.drawPoints(dots.constData(), int(dots.size()));
    }
    for (const ChartMarks::Limit &limit : marks.limits) {
        painter.setPen(
            QPen(style.probes[size_t(std::clamp(limit.line, 0, 3))], style.penWidth, Qt::DashLine));
        painter.drawLine(QPointF(plot.left(), yOf(limit.value)),
                         QPointF(plot.right(), yOf(limit.value)));
    }
    painter.setClipping(false);
    painter.setPen(QPen(style.grid, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(plot);
    painter.restore();
}

QString RangePainter::columnText(const RangeLines::Result &range, int column, const QString &unit,
                                 const std::array<QString, 4> &names)
{
    if (column < 0 || size_t(column) >= range.columns.size())
        return {};
    const auto [first, end] =
        RangeLines::columnMinutes(range.minutes, int(range.columns.size()), column);
    const QDateTime start(range.from, QTime(0, 0));
    const auto when = [&](qint64 minutes) {
        return start.addSecs(minutes * 60).toString(QStringLiteral("dd.MM.yyyy HH:mm"));
    };
    QString text = when(first) + QStringLiteral(" – ") + when(end);
    const QString suffix = unit.isEmpty() ? QString() : QLatin1Char(' ') + unit;
    for (int k = 0; k < DaySummary::Probes; ++k) {
        const DaySummary::Stat &stat = range.columns[size_t(column)][size_t(k)];
        text += QStringLiteral("\nV%1").arg(k + 1, 2, 10, QLatin1Char('0'));
        if (!names[size_t(k)].isEmpty())
            text += QLatin1Char(' ') + names[size_t(k)];
        text += QStringLiteral("  ");
        if (stat.isEmpty())
            text += QStringLiteral("-");
        else
            text += QStringLiteral("min %1  max %2  mean %3%4")
                        .arg(double(stat.min))
                        .arg(double(stat.max))
                        .arg(stat.mean(), 0, 'f', 2)
                        .arg(suffix);
    }
    return text;
}
