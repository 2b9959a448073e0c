#pragma once

#include "graph/GrafData.h"

#include <QChartView>
#include <QColor>
#include <array>

class QCategoryAxis;
class QLineSeries;
class QValueAxis;

// A chart of a graph table: the value columns as four line series, one point
// per record, labelled along the bottom with the time texts of column 0.
// The screen chart and the print page's chart differ only in their style.
class GrafChart : public QChartView
{
    Q_OBJECT
public:
    struct Style
    {
        std::array<QColor, 4> series;
        qreal penWidth = 1;
        QColor labels;
        QColor grid;
        QColor axisLine;
        bool border = false;
    };
    static Style screenStyle();
    static Style printStyle();

    explicit GrafChart(const Style &style, QWidget *parent = nullptr);

    // Takes the whole table; the record count becomes its number of slots.
    void setData(const GrafData &table);
    const GrafData &data() const { return m_data; }

    // Shows only the first `count` records of the data.
    int recordCount() const { return m_recordCount; }
    void setRecordCount(int count);

    // What is drawn, for the windows that show it and for tests.
    QLineSeries *lineSeries(int index) const { return m_series[size_t(index)]; }
    QCategoryAxis *timeAxis() const { return m_axisX; }
    QValueAxis *valueAxis() const { return m_axisY; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    void showTimeLabels(const QList<int> &labelled);
    qreal plotWidth() const;
    int labelRoom() const;
    int thinColumns() const;
    void followPlotWidth();

    Style m_style;
    GrafData m_data;
    int m_recordCount = 0;
    std::array<QLineSeries *, 4> m_series{};
    QCategoryAxis *m_axisX = nullptr;
    QValueAxis *m_axisY = nullptr;
    int m_labelRoom = 0;   // the label count the time axis was last laid out for
    int m_thinColumns = 0; // the columns the lines were last thinned for
    bool m_updatingLabels = false;
    bool m_rebuilding = false;
};
