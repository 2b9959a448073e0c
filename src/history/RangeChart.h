#pragma once

#include "graph/ChartMarks.h"
#include "history/RangeLines.h"
#include "history/RangePainter.h"

#include <QWidget>

// The range window's chart: the days FROM to TO drawn one pixel column at a
// time from the day summaries, worked out again for the width it has; the
// pointer over a column shows that column's readings.
class RangeChart : public QWidget
{
    Q_OBJECT
public:
    explicit RangeChart(RangeLines::Days days, QWidget *parent = nullptr);

    void setRange(const QDate &from, const QDate &to);
    void setMarks(const ChartMarks &marks);
    void setUnit(const QString &unit);

    // What is drawn now (worked out for the present width).
    const RangeLines::Result &range() const;
    QDate from() const { return m_from; }
    QDate to() const { return m_to; }
    // The text for the pointer at `at` of the widget; empty off the plot.
    QString hoverText(const QPoint &at) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    RangeLines::Days m_days;
    QDate m_from;
    QDate m_to;
    ChartMarks m_marks;
    QString m_unit;
    mutable RangeLines::Result m_range;
    mutable int m_columns = -1; // the width m_range was worked out for
};
