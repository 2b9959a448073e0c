#pragma once

#include "graph/ChartMarks.h"
#include "history/RangeLines.h"
#include "history/ui/RangePainter.h"

#include <QWidget>

#include <array>
#include <atomic>
#include <memory>
#include <optional>

class QThread;

// The range window's chart: the days FROM to TO drawn one pixel column at a
// time from the day summaries, worked out again for the width it has; the
// pointer over a column shows that column's readings.
//
// The columns are worked out on a thread of their own: a year whose
// summaries are still to be made from its day files takes a second or so,
// and the readings must not wait for it. Until they are there the chart
// shows what it had (stretched to the new width), or for other days their
// frame with "Reading the days..."; the days are asked for through `days`,
// which must allow being called from that thread.
class RangeChart : public QWidget
{
    Q_OBJECT
public:
    explicit RangeChart(RangeLines::Days days, QWidget *parent = nullptr);
    ~RangeChart() override;

    void setRange(const QDate &from, const QDate &to);
    void setMarks(const ChartMarks &marks);
    void setUnit(const QString &unit);
    // The probes' names for the pointer's text ("Cold room"); empty: none.
    void setNames(const std::array<QString, 4> &names);
    // What is drawn now; for the days and width asked for once isCurrent().
    const RangeLines::Result &range() const { return m_shown; }
    // Whether what is drawn is worked out for the days and width asked for.
    bool isCurrent() const;
    QDate from() const { return m_from; }
    QDate to() const { return m_to; }
    // The text for the pointer at `at` of the widget; empty off the plot, and
    // while the days shown are not yet those asked for.
    QString hoverText(const QPoint &at) const;

signals:
    // The columns asked for last are worked out and drawn.
    void rangeShown();
    // The wheel asks for other days (fewer turned away, more towards the
    // operator), around the day under the pointer.
    void zoomAsked(const QDate &from, const QDate &to);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    struct Ask
    {
        QDate from;
        QDate to;
        int columns = -1;
        bool operator==(const Ask &) const = default;
    };
    Ask wanted() const;
    // Works out `ask` on the chart's thread, or after the one under way.
    void work(const Ask &ask);
    void take(RangeLines::Result result, const Ask &ask);
    // A tip on show follows what is drawn under the pointer now.
    void followTip();

    RangeLines::Days m_days;
    QDate m_from;
    QDate m_to;
    ChartMarks m_marks;
    QString m_unit;
    std::array<QString, 4> m_names;
    // Where the pointer's tip was asked for; none once the pointer has left.
    std::optional<QPoint> m_tipAt;
    // The wheel's turn not yet a whole step (fine-stepping wheels and pads).
    int m_wheelTurn = 0;
    RangeLines::Result m_shown;
    Ask m_shownAsk;
    Ask m_runningAsk;
    QThread *m_thread = nullptr;
    // Set when the chart goes: the thread's remaining days are answered
    // with none, so it ends at once.
    std::shared_ptr<std::atomic<bool>> m_closing = std::make_shared<std::atomic<bool>>(false);
};
