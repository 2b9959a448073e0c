#include "GrafChart.h"

// Supplies the screen and print chart styles and holds the table and how many of its slots are
// shown.
GrafChart::Style GrafChart::screenStyle()
{
    return {{QColor(255, 0, 0), QColor(0, 255, 255), QColor(255, 255, 0), QColor(0, 255, 0)},
            1,
            Qt::white,
            QColor(96, 96, 96),
            QColor(128, 128, 128),
            false};
}

GrafChart::Style GrafChart::printStyle()
{
    // The print style keeps red and yellow but uses blue and a darker green, doubles the pen
    // width, puts black labels on the page and draws a border.
    return {{QColor(255, 0, 0), QColor(0, 0, 255), QColor(255, 255, 0), QColor(0, 192, 0)},
            2,
            Qt::black,
            QColor(128, 128, 128),
            QColor(128, 128, 128),
            true};
}

GrafChart::GrafChart(const Style &style, QWidget *parent) : QChartView(parent), m_style(style) {}

void GrafChart::setData(const GrafData &table)
{
    m_data = table;
    // The count is reset to every slot, empty ones included, so setRecordCount must come after
    // setData to narrow it.
    m_recordCount = table.slotCount();
}

void GrafChart::setRecordCount(int count)
{
    m_recordCount = count;
}
