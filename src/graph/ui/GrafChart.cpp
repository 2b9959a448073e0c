#include "graph/ui/GrafChart.h"

#include "graph/GrafLines.h"
#include "ui/Colours.h"

#include <QCategoryAxis>
#include <QFontMetrics>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineSeries>
#include <QMouseEvent>
#include <QValueAxis>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

GrafChart::Style GrafChart::screenStyle()
{
    // Smooth lines a little heavier than a pixel read better on a screen.
    return {Colours::probesOnScreen(),
            1.5,
            true,
            Qt::white,
            QColor(96, 96, 96),
            QColor(128, 128, 128),
            false,
            QColor(255, 96, 96)};
}

GrafChart::Style GrafChart::printStyle()
{
    return {Colours::probesOnPaper(),
            2,
            true,
            Qt::black,
            QColor(128, 128, 128),
            QColor(128, 128, 128),
            true,
            QColor(204, 0, 0)};
}

GrafChart::GrafChart(const Style &style, QWidget *parent) : QChartView(parent), m_style(style)
{
    // No background of its own: the window behind shows through (black on
    // screen, white on the print page).
    setFrameShape(style.border ? QFrame::Box : QFrame::NoFrame);
    setLineWidth(1);
    setBackgroundBrush(Qt::NoBrush);
    setStyleSheet(QStringLiteral("background: transparent"));
    viewport()->setAutoFillBackground(false);

    QChart *c = chart();
    c->setTitle({});
    c->legend()->hide();
    c->setBackgroundVisible(false);
    c->setPlotAreaBackgroundVisible(false);
    c->setDropShadowEnabled(false);
    c->setAnimationOptions(QChart::NoAnimation);

    QFont labelFont(QStringLiteral("MS Sans Serif"), 8);
    labelFont.setStyleHint(QFont::SansSerif); // where it is missing, the usual sans serif
    const QPen axisPen(m_style.axisLine, 1);
    const QPen gridPen(m_style.grid, 1);

    m_axisX = new QCategoryAxis(this);
    m_axisX->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    m_axisY = new QValueAxis(this);
    for (QAbstractAxis *axis :
         {static_cast<QAbstractAxis *>(m_axisX), static_cast<QAbstractAxis *>(m_axisY)}) {
        axis->setTitleText({});
        axis->setLabelsFont(labelFont);
        axis->setLabelsBrush(m_style.labels);
        axis->setLinePen(axisPen);
        axis->setGridLinePen(gridPen);
        axis->setMinorGridLineVisible(false);
    }
    c->addAxis(m_axisX, Qt::AlignBottom);
    c->addAxis(m_axisY, Qt::AlignLeft);

    for (int k = 0; k < int(m_series.size()); ++k)
        addPiece(k);
    setRenderHint(QPainter::Antialiasing, m_style.antialiased);
    viewport()->setMouseTracking(true);

    // The hover tip is a label of the chart's own rather than the system's
    // tooltip, which would take on the chart's transparent background (black
    // on black) and be taken away by the chart's own tooltip handling as soon
    // as the pointer rests. It never takes the pointer from the chart.
    m_hoverTip = new QLabel(viewport());
    m_hoverTip->setObjectName(QStringLiteral("hoverTip"));
    m_hoverTip->setTextFormat(Qt::PlainText);
    m_hoverTip->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette tipColours = m_hoverTip->palette();
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::ToolTipBase})
        tipColours.setColor(role, QColor(255, 255, 225));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ToolTipText})
        tipColours.setColor(role, Qt::black);
    m_hoverTip->setPalette(tipColours);
    m_hoverTip->setAutoFillBackground(true);
    // Its own sheet, or the chart's transparent one would reach it.
    m_hoverTip->setStyleSheet(QStringLiteral("QLabel { background: rgb(255, 255, 225); color: "
                                             "black; border: 1px solid rgb(118, 118, 118); "
                                             "padding: 2px 4px; }"));
    m_hoverTip->hide();

    // The plot's width is known only once the chart is laid out.
    connect(c, &QChart::plotAreaChanged, this, [this] { followPlotWidth(); });
    rebuild();
}

QLineSeries *GrafChart::addPiece(int index)
{
    auto *series = new QLineSeries(this);
    series->setName(QStringLiteral("V%1").arg(index + 1, 2, 10, QLatin1Char('0')));
    series->setPen(QPen(m_style.series[size_t(index)], m_style.penWidth));
    series->setColor(m_style.series[size_t(index)]);
    series->setMarkerSize(std::max(m_style.penWidth * 4, 6.0));
    chart()->addSeries(series);
    series->attachAxis(m_axisX);
    series->attachAxis(m_axisY);
    m_series[size_t(index)].append(series);
    return series;
}

void GrafChart::setSamplingPeriod(int seconds)
{
    const double minutes = std::max(seconds, 0) / 60.0;
    if (minutes == m_periodMinutes)
        return;
    m_periodMinutes = minutes;
    rebuild();
}

void GrafChart::setData(const GrafData &table)
{
    m_data = table;
    m_recordCount = table.slotCount();
    rebuild();
}

void GrafChart::setRecordCount(int count)
{
    count = std::max(count, 0);
    if (count == m_recordCount)
        return;
    m_recordCount = count;
    rebuild();
}

void GrafChart::rebuild()
{
    m_rebuilding = true;
    const int shown = std::min(m_recordCount, m_data.slotCount());
    m_thinColumns = thinColumns();
    m_labelRoom = labelRoom();
    const TimeZoom::Span whole = wholeSpan();
    const GrafLines drawn = GrafLines::of(
        m_data, shown, m_thinColumns, m_labelRoom, m_periodMinutes,
        m_zoom.active() ? GrafLines::View(m_zoom.range(whole)) : std::nullopt, m_marks);

    // Every change of an axis makes each series lay out its whole line again;
    // the axes change while the series are empty, and each series gets its
    // points once at the end.
    for (const QList<QLineSeries *> &pieces : m_series)
        for (QLineSeries *series : pieces)
            if (series->count() > 0)
                series->clear();
    m_axisY->setTickCount(drawn.values.ticks);
    m_axisY->setRange(drawn.values.min, drawn.values.max);
    m_axisY->setLabelFormat(drawn.valueLabels.printfFormat());
    m_axisX->setRange(drawn.from, drawn.to);
    showTimeLabels(drawn.labels);
    for (int k = 0; k < int(m_series.size()); ++k) {
        const LineSummary::Line &line = drawn.lines[size_t(k)];
        const qsizetype runs = line.runStarts.size();
        while (m_series[size_t(k)].size() < runs)
            addPiece(k);
        for (qsizetype i = 0; i < runs; ++i) {
            const qsizetype start = line.runStarts[i];
            const qsizetype end = i + 1 < runs ? line.runStarts[i + 1] : line.points.size();
            QLineSeries *series = m_series[size_t(k)][i];
            // A reading alone between gaps would be no line at all: a marker.
            series->setPointsVisible(end - start == 1);
            series->replace(line.points.mid(start, end - start)); // point by point is quadratic
        }
    }
    drawMarks(drawn);
    m_rebuilding = false;
    // A new reading may be the nearest now.
    if (m_hoverAt)
        showHover(*m_hoverAt);
}

void GrafChart::setMarks(const ChartMarks &marks)
{
    if (marks == m_marks)
        return;
    m_marks = marks;
    rebuild();
}

void GrafChart::keepMarkSeries(QList<QLineSeries *> &series, qsizetype count, const QPen &pen)
{
    while (series.size() > count)
        delete series.takeLast(); // the chart lets go of a series deleted
    while (series.size() < count) {
        auto *line = new QLineSeries(this);
        chart()->addSeries(line);
        line->attachAxis(m_axisX);
        line->attachAxis(m_axisY);
        series.append(line);
    }
    for (QLineSeries *line : series)
        line->setPen(pen);
}

void GrafChart::drawMarks(const GrafLines &drawn)
{
    const bool anyRecords = GrafLines::recordsShown(m_data, m_recordCount) > 0;
    // Limits: dashes in the probe's colour across the whole plot, as wide as
    // the lines so that they show over a grid line.
    keepMarkSeries(m_limitLines, anyRecords ? m_marks.limits.size() : 0, QPen());
    for (qsizetype i = 0; i < m_limitLines.size(); ++i) {
        const ChartMarks::Limit &limit = m_marks.limits[i];
        QPen pen(m_style.series[size_t(std::clamp(limit.line, 0, 3))], m_style.penWidth,
                 Qt::DashLine);
        m_limitLines[i]->setPen(pen);
        m_limitLines[i]->replace(
            QList<QPointF>{{drawn.from, limit.value}, {drawn.to, limit.value}});
    }
    // Alarm stretches: a bar along the bottom of the plot, cut to what shows.
    QList<std::pair<double, double>> shown;
    if (anyRecords)
        for (const auto &[from, to] : m_marks.alarmPeriods)
            if (to >= drawn.from && from <= drawn.to)
                shown.append({std::max(from, drawn.from), std::min(to, drawn.to)});
    QPen bar(m_style.alarm, m_style.penWidth * 4);
    bar.setCapStyle(Qt::FlatCap);
    keepMarkSeries(m_periodLines, shown.size(), bar);
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const double y = drawn.values.min;
        // A stretch shorter than a pixel still shows: its ends a little apart.
        const double minimum = (drawn.to - drawn.from) / 400;
        const double to = std::max(shown[i].second, shown[i].first + minimum);
        m_periodLines[i]->replace(QList<QPointF>{{shown[i].first, y}, {to, y}});
    }
}

int GrafChart::thinColumns() const
{
    // A little more than the plot's pixel columns, in steps, so that a small
    // change of the layout does not rebuild the lines; never so few that a
    // chart not yet laid out would lose detail.
    const int pixels = int(plotWidth());
    return std::max((pixels + 255) / 256 * 256, 512);
}

qreal GrafChart::plotWidth() const
{
    return chart()->plotArea().width() > 0 ? chart()->plotArea().width() : qreal(width() - 80);
}

int GrafChart::labelRoom() const
{
    const QFontMetrics metrics(m_axisX->labelsFont());
    // The widest usual label plus room on both sides.
    const int labelWidth = metrics.horizontalAdvance(QStringLiteral("00:00")) * 2;
    return std::max(int(plotWidth() / labelWidth), 1);
}

void GrafChart::showTimeLabels(const QList<GrafLines::Label> &labels)
{
    if (m_updatingLabels)
        return;
    m_updatingLabels = true;
    for (const QString &label : m_axisX->categoriesLabels())
        m_axisX->remove(label);
    m_axisX->setStartValue(m_axisX->min());

    // The axis takes each text once; a time that comes again (a file of
    // several days) is told apart by zero-width spaces, which draw nothing.
    QHash<QString, int> seen;
    for (const GrafLines::Label &label : labels) {
        if (label.text.isEmpty())
            continue;
        const int before = seen[label.text]++;
        m_axisX->append(label.text + QString(before, QChar(0x200B)), label.place);
    }
    m_updatingLabels = false;
}

void GrafChart::setUnit(const QString &unit)
{
    if (unit == m_unit)
        return;
    m_unit = unit;
    // Written upright beside the values, in the labels' colour and size.
    m_axisY->setTitleText(unit);
    m_axisY->setTitleBrush(m_style.labels);
    m_axisY->setTitleFont(m_axisY->labelsFont());
}

QString GrafChart::hoverText(const QPoint &at) const
{
    const QRectF plot = chart()->plotArea();
    const QPointF scene = mapToScene(at);
    if (!plot.contains(scene) || m_series[0].isEmpty())
        return {};
    const int records = GrafLines::recordsShown(m_data, m_recordCount);
    const LineSummary &summary = m_data.summary();
    const double place = chart()->mapToValue(scene, m_series[0].front()).x();
    const int r = summary.nearest(place, records);
    if (r < 0)
        return {};
    QString text = m_data.timeText(r);
    const QString unit = m_unit.isEmpty() ? QString() : QLatin1Char(' ') + m_unit;
    for (int k = 0; k < GrafData::ValueColumns; ++k)
        text += QStringLiteral("\nV%1  %2")
                    .arg(k + 1, 2, 10, QLatin1Char('0'))
                    .arg(m_data.hasValue(r, k) ? QString::number(double(m_data.value(r, k))) + unit
                                               : QStringLiteral("-"));
    return text;
}

void GrafChart::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragFrom) {
        // The readings follow the pointer: dragging right shows earlier ones.
        const double plotWidth = chart()->plotArea().width();
        const auto [from, to] = shownSpan();
        if (plotWidth > 0)
            panBy(-(event->position().x() - m_dragFrom->x()) * (to - from) / plotWidth);
        m_dragFrom = event->position();
        event->accept();
    } else {
        QChartView::mouseMoveEvent(event);
    }
    showHover(event->position().toPoint());
}

bool GrafChart::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::Leave)
        hideHover();
    return QChartView::viewportEvent(event);
}

void GrafChart::hideHover()
{
    m_hoverAt.reset();
    m_hoverTip->hide();
}

void GrafChart::showHover(const QPoint &at)
{
    const QString text = hoverText(at);
    if (text.isEmpty()) {
        hideHover();
        return;
    }
    m_hoverAt = at;
    if (text != m_hoverTip->text()) {
        m_hoverTip->setText(text);
        m_hoverTip->adjustSize();
    }
    // Below and right of the pointer, clear of its arrow; on the other side
    // where the drawn chart ends, and never outside it.
    const QRect room = mapFromScene(chart()->geometry().marginsRemoved(chart()->margins()))
                           .boundingRect()
                           .intersected(viewport()->rect());
    const QSize size = m_hoverTip->size();
    QPoint place = at + QPoint(12, 18);
    if (place.x() + size.width() > room.right())
        place.setX(at.x() - 6 - size.width());
    if (place.y() + size.height() > room.bottom())
        place.setY(at.y() - 6 - size.height());
    place.setX(std::max(std::min(place.x(), room.right() - size.width()), room.left()));
    place.setY(std::max(std::min(place.y(), room.bottom() - size.height()), room.top()));
    m_hoverTip->move(place);
    m_hoverTip->show();
    m_hoverTip->raise();
}

void GrafChart::resizeEvent(QResizeEvent *event)
{
    QChartView::resizeEvent(event);
    followPlotWidth();
}

void GrafChart::followPlotWidth()
{
    if (m_rebuilding)
        return;
    if (thinColumns() != m_thinColumns) {
        rebuild();
        return;
    }
    const int room = labelRoom();
    if (room != m_labelRoom) {
        m_labelRoom = room;
        showTimeLabels(GrafLines::labelsOf(
            m_data, m_recordCount, m_labelRoom,
            m_zoom.active() ? GrafLines::View(m_zoom.range(wholeSpan())) : std::nullopt));
    }
}

TimeZoom::Span GrafChart::wholeSpan() const
{
    return GrafLines::span(m_data, GrafLines::recordsShown(m_data, m_recordCount));
}

std::pair<double, double> GrafChart::shownSpan() const
{
    return m_zoom.range(wholeSpan());
}

void GrafChart::setZoomable(bool zoomable)
{
    m_zoomable = zoomable;
    // Reached by Tab and by a click, so the keys work where the wheel does.
    setFocusPolicy(zoomable ? Qt::StrongFocus : Qt::NoFocus);
    if (!zoomable)
        resetZoom();
    showZoomCursor();
}

void GrafChart::resetZoom()
{
    m_dragFrom.reset();
    if (!m_zoom.active())
        return;
    m_zoom.reset();
    rebuild();
    showZoomCursor();
}

void GrafChart::homeAsked()
{
    if (m_zoom.active())
        resetZoom();
    else
        emit unzoomedHomeAsked();
}

void GrafChart::zoomBy(double factor, std::optional<QPointF> at)
{
    const TimeZoom::Span whole = wholeSpan();
    const TimeZoom::Span before = m_zoom.range(whole);
    const QRectF plot = chart()->plotArea();
    double place = (before.first + before.second) / 2;
    if (at && plot.width() > 0) {
        const double fraction =
            std::clamp((mapToScene(at->toPoint()).x() - plot.left()) / plot.width(), 0.0, 1.0);
        place = before.first + fraction * (before.second - before.first);
    }
    m_zoom.zoom(whole, place, factor);
    if (m_zoom.range(whole) != before)
        rebuild();
    showZoomCursor();
}

void GrafChart::panBy(double minutes)
{
    const TimeZoom::Span whole = wholeSpan();
    const TimeZoom::Span before = m_zoom.range(whole);
    m_zoom.pan(whole, minutes);
    if (m_zoom.range(whole) != before)
        rebuild();
}

void GrafChart::showZoomCursor()
{
    if (m_dragFrom)
        viewport()->setCursor(Qt::ClosedHandCursor);
    else if (m_zoomable && m_zoom.active())
        viewport()->setCursor(Qt::OpenHandCursor);
    else
        viewport()->unsetCursor();
}

void GrafChart::wheelEvent(QWheelEvent *event)
{
    if (!m_zoomable || m_recordCount == 0) {
        QChartView::wheelEvent(event);
        return;
    }
    // One notch of a wheel (120 eighths of a degree) shows a fifth less
    // time; a touchpad's smaller steps zoom in proportion.
    const int eighths = event->angleDelta().y();
    if (eighths != 0)
        zoomBy(std::pow(0.8, eighths / 120.0), event->position());
    event->accept();
}

void GrafChart::mousePressEvent(QMouseEvent *event)
{
    if (m_zoomable && m_zoom.active() && event->button() == Qt::LeftButton) {
        m_dragFrom = event->position();
        showZoomCursor();
        event->accept();
        return;
    }
    QChartView::mousePressEvent(event);
}

void GrafChart::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_dragFrom && event->button() == Qt::LeftButton) {
        m_dragFrom.reset();
        showZoomCursor();
        event->accept();
        return;
    }
    QChartView::mouseReleaseEvent(event);
}

void GrafChart::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (m_zoomable && event->button() == Qt::LeftButton) {
        m_dragFrom.reset();
        homeAsked();
        event->accept();
        return;
    }
    QChartView::mouseDoubleClickEvent(event);
}

void GrafChart::keyPressEvent(QKeyEvent *event)
{
    if (!m_zoomable) {
        QChartView::keyPressEvent(event);
        return;
    }
    const auto [from, to] = shownSpan();
    switch (event->key()) {
    case Qt::Key_Home:
        homeAsked();
        break;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        zoomBy(0.5);
        break;
    case Qt::Key_Minus:
        zoomBy(2);
        break;
    case Qt::Key_Left:
        panBy(-(to - from) / 10);
        break;
    case Qt::Key_Right:
        panBy((to - from) / 10);
        break;
    default:
        QChartView::keyPressEvent(event);
        return;
    }
    event->accept();
}
