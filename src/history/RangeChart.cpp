/*
 * Draws the days from..to on the widget and works out their column lines on a worker thread
 * whenever the days or the width change. `setRange` and resizing call `work(wanted())`, which runs
 * at most one thread at a time; its result comes back queued to `take`, which keeps it with the
 * ask it answers and repaints. When the thread finishes, `work` runs again for whatever is wanted
 * then, so asks made during a run are still taken up. The destructor uses the shared closing flag
 * to cut the thread's day reads short before it waits.
 */
#include "history/RangeChart.h"

#include <QHelpEvent>
#include <QPainter>
#include <QPointer>
#include <QThread>
#include <QToolTip>

RangeChart::RangeChart(RangeLines::Days days, QWidget *parent)
    : QWidget(parent), m_days(std::move(days))
{
    setObjectName(QStringLiteral("chtRange"));
    setMinimumSize(320, 200);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // By default the chart shows the last seven days, today included.
    const QDate today = QDate::currentDate();
    m_from = today.addDays(-6);
    m_to = today;
}

RangeChart::~RangeChart()
{
    // The thread holds its own copy of this flag, so setting it makes each further day read answer
    // nullptr and drops the result, keeping the wait short.
    m_closing->store(true);
    if (m_thread) {
        // Its end is not told to this chart any more: it goes here.
        m_thread->wait();
        delete m_thread;
    }
}

void RangeChart::setRange(const QDate &from, const QDate &to)
{
    m_from = std::min(from, to);
    m_to = std::max(from, to);
    work(wanted());
    update();
}

void RangeChart::setMarks(const ChartMarks &marks)
{
    m_marks = marks;
    update();
}

void RangeChart::setUnit(const QString &unit)
{
    m_unit = unit;
    update();
}

RangeChart::Ask RangeChart::wanted() const
{
    // The column count comes from the widget's size, so a resize alone makes a new ask.
    return {m_from, m_to, RangePainter::columnsFor(rect())};
}

bool RangeChart::isCurrent() const
{
    return m_shownAsk == wanted();
}

void RangeChart::work(const Ask &ask)
{
    if (ask == m_shownAsk || (m_thread && ask == m_runningAsk))
        return;
    // One at a time; the newest ask is taken up when the one under way ends.
    if (m_thread)
        return;
    m_runningAsk = ask;
    // The queued call checks this pointer, so a result that arrives after the chart is gone is
    // dropped.
    QPointer<RangeChart> self(this);
    m_thread = QThread::create([self, ask, days = m_days, closing = m_closing] {
        // Once closing is set, every day reads as missing, so `RangeLines::make` ends quickly.
        const RangeLines::Days unlessClosing = [&](const QDate &day, DaySummary::Detail detail) {
            return closing->load() ? nullptr : days(day, detail);
        };
        RangeLines::Result result = RangeLines::make(unlessClosing, ask.from, ask.to, ask.columns);
        if (closing->load())
            return;
        QMetaObject::invokeMethod(
            self,
            [self, result = std::move(result), ask]() mutable {
                if (self)
                    self->take(std::move(result), ask);
            },
            Qt::QueuedConnection);
    });
    connect(m_thread, &QThread::finished, this, [this] {
        m_thread->deleteLater();
        m_thread = nullptr;
        work(wanted());
    });
    m_thread->start();
}

void RangeChart::take(RangeLines::Result result, const Ask &ask)
{
    m_shown = std::move(result);
    m_shownAsk = ask;
    update();
    // A result for an ask that is no longer wanted is still kept and drawn, but `rangeShown` is
    // sent only for the current one.
    if (isCurrent())
        emit rangeShown();
}

void RangeChart::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    work(wanted());
}

void RangeChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const Ask asked = wanted();
    // Only the days are compared, not the columns: a result worked out for an older width is drawn
    // into the new size until the new one arrives.
    if (m_shownAsk.from == asked.from && m_shownAsk.to == asked.to) {
        RangePainter::paint(painter, rect(), m_shown, RangePainter::screenStyle(), m_marks, m_unit);
        return;
    }
    // Other days than those worked out: their frame and labels, no readings.
    RangePainter::paint(painter, rect(), RangeLines::make({}, asked.from, asked.to, 1),
                        RangePainter::screenStyle(), m_marks, m_unit);
    painter.setPen(RangePainter::screenStyle().labels);
    painter.drawText(RangePainter::plotRect(rect()), Qt::AlignCenter,
                     QStringLiteral("Reading the days..."));
}

QString RangeChart::hoverText(const QPoint &at) const
{
    const QRect plot = RangePainter::plotRect(rect());
    if (!plot.contains(at) || !isCurrent())
        return {};
    // For example, 800 columns over a plot 400 pixels wide, with the pointer 100 pixels in, gives
    // column 200; qint64 keeps the product from overflowing.
    const int column =
        int((at.x() - plot.left()) * qint64(m_shown.columns.size()) / std::max(plot.width(), 1));
    return RangePainter::columnText(m_shown, column, m_unit);
}

bool RangeChart::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QString text = hoverText(help->pos());
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, this);
        return true;
    }
    return QWidget::event(event);
}
