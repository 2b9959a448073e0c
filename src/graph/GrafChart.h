#pragma once

#include "GrafData.h"

#include <QChartView>
#include <QColor>
#include <array>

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

private:
    Style m_style;
    GrafData m_data;
    int m_recordCount = 0;
};
