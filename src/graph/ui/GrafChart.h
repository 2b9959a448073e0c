#pragma once

#include "graph/ChartMarks.h"
#include "graph/GrafData.h"
#include "graph/GrafLines.h"
#include "graph/TimeZoom.h"

#include <QChartView>
#include <QColor>
#include <array>
#include <optional>

class QCategoryAxis;
class QLabel;
class QLineSeries;
class QValueAxis;

// A chart of a graph table: the value columns as four lines, each record at
// its time of day, labelled along the bottom with round times. A line breaks
// where readings are missing (each piece a series of its own, a single
// reading a marker). The screen chart and the print page's chart differ only
// in their style. Hovering shows the nearest reading's time and values in a
// tip beside the pointer, dark on light whatever the chart's colours, for as
// long as the pointer rests over the plot.
//
// The screen chart zooms its time axis: the mouse wheel around the pointer
// ("+" and "-" around the middle), dragging or the arrow keys move along,
// Home or a double-click shows all its records again. New data keeps the
// stretch zoomed to, as far as the data reaches.
class GrafChart : public QChartView
{
    Q_OBJECT
public:
    struct Style
    {
        std::array<QColor, 4> series;
        qreal penWidth = 1;
        bool antialiased = false;
        QColor labels;
        QColor grid;
        QColor axisLine;
        bool border = false;
        QColor alarm; // the stretches an alarm was on
    };
    static Style screenStyle();
    static Style printStyle();

    explicit GrafChart(const Style &style, QWidget *parent = nullptr);

    // Takes the whole table; the record count becomes its number of slots.
    void setData(const GrafData &table);
    const GrafData &data() const { return m_data; }

    // The sampling period of the day shown, which tells missing readings
    // from the usual step; 0 (a saved day) takes the day's usual step.
    void setSamplingPeriod(int seconds);

    // Shows only the first `count` records of the data.
    int recordCount() const { return m_recordCount; }
    void setRecordCount(int count);

    // The alarm limits and the stretches an alarm was on.
    void setMarks(const ChartMarks &marks);
    const ChartMarks &marks() const { return m_marks; }
    // What draws them: a series of two points for each limit, and one along
    // the bottom of the plot for each stretch that shows.
    const QList<QLineSeries *> &limitLines() const { return m_limitLines; }
    const QList<QLineSeries *> &alarmPeriodLines() const { return m_periodLines; }

    // The values' unit ("°C"), the value axis's title and after each value
    // of the hover text; empty for none.
    void setUnit(const QString &unit);
    QString unit() const { return m_unit; }

    // What is drawn, for the windows that show it and for tests: the first
    // piece of line `index`, and every piece.
    QLineSeries *lineSeries(int index) const { return m_series[size_t(index)].front(); }
    const QList<QLineSeries *> &linePieces(int index) const { return m_series[size_t(index)]; }
    // The text shown when hovering over place `at` of the viewport; empty
    // away from the plot or without records.
    QString hoverText(const QPoint &at) const;
    // The tip that shows it: on the viewport, shown only while the pointer
    // is over a reading.
    QLabel *hoverTip() const { return m_hoverTip; }
    QCategoryAxis *timeAxis() const { return m_axisX; }
    QValueAxis *valueAxis() const { return m_axisY; }

    // Whether the operator may zoom and pan (the screen chart; the printed
    // one shows what it is given).
    void setZoomable(bool zoomable);
    bool isZoomed() const { return m_zoom.active(); }
    // The stretch of the time axis shown, in minutes.
    std::pair<double, double> shownSpan() const;
    // Shows all the records again.
    void resetZoom();

signals:
    // Home or a double-click on a chart that was not zoomed: the window
    // that shows it may have more to give back.
    void unzoomedHomeAsked();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    // Shows the tip for the pointer at `at` of the viewport, or hides it.
    void showHover(const QPoint &at);
    void hideHover();
    void rebuild();
    void showTimeLabels(const QList<GrafLines::Label> &labels);
    QLineSeries *addPiece(int index);
    // The series of the marks, as many as `count`, each with `pen`.
    void keepMarkSeries(QList<QLineSeries *> &series, qsizetype count, const QPen &pen);
    void drawMarks(const GrafLines &drawn);
    qreal plotWidth() const;
    int labelRoom() const;
    int thinColumns() const;
    void followPlotWidth();
    // The span of the records shown, which the zoom lies within.
    TimeZoom::Span wholeSpan() const;
    // Zooms around `at` of the viewport (none: the middle of the plot).
    void zoomBy(double factor, std::optional<QPointF> at = std::nullopt);
    void panBy(double minutes);
    void homeAsked();
    void showZoomCursor();

    Style m_style;
    GrafData m_data;
    int m_recordCount = 0;
    double m_periodMinutes = 0;
    QString m_unit;
    std::array<QList<QLineSeries *>, 4> m_series;
    ChartMarks m_marks;
    QList<QLineSeries *> m_limitLines;
    QList<QLineSeries *> m_periodLines;
    QCategoryAxis *m_axisX = nullptr;
    QValueAxis *m_axisY = nullptr;
    int m_labelRoom = 0;   // the label count the time axis was last laid out for
    int m_thinColumns = 0; // the columns the lines were last thinned for
    bool m_updatingLabels = false;
    bool m_rebuilding = false;
    QLabel *m_hoverTip = nullptr;
    std::optional<QPoint> m_hoverAt; // the pointer over the viewport while the tip shows
    bool m_zoomable = false;
    TimeZoom m_zoom;
    std::optional<QPointF> m_dragFrom; // where a drag along the time axis last was
};
