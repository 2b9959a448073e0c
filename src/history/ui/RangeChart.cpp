/*
 * Draws the range chart and works out its columns off the GUI thread. setRange() and resizeEvent()
 * turn the days and plot width into an Ask through wanted(). work() runs one thread at a time;
 * when that thread finishes, work(wanted()) takes up whatever is wanted by then, so asks made in
 * between give way to the newest. Results come back queued to take(), which keeps them as m_shown
 * and m_shownAsk. paintEvent, hoverText and followTip compare these with wanted(). m_closing is
 * shared with the thread so that the destructor can cut it short.
 */
#include "history/ui/RangeChart.h"

#include "history/RangeZoom.h"

#include <QHelpEvent>
#include <QPainter>
#include <QPointer>
#include <QThread>
#include <QToolTip>
#include <QWheelEvent>

RangeChart::RangeChart(RangeLines::Days days, QWidget *parent)
    : QWidget(parent), m_days(std::move(days))
{
    setObjectName(QStringLiteral("chtRange"));
    setMinimumSize(320, 200);
    setAttribute(Qt::WA_OpaquePaintEvent);
    const QDate today = QDate::currentDate();
    m_from = today.addDays(-6);
    m_to = today;
}

RangeChart::~RangeChart()
{
    // The flag is set before wait(), so the thread's remaining day requests get nullptr instead of
    // being read.
    m_closing->store(true);
    if (m_thread) {
        // Its end is not told to this chart any more: it goes here.
        m_thread->wait();
        delete m_thread;
    }
}

void RangeChart::setRange(const QDate &from, const QDate &to)
{
    // Days given backwards are swapped, so m_from is never after m_to.
    m_from = std::min(from, to);
    m_to = std::max(from, to);
    work(wanted());
    update();
    // A tip on show goes, unless the days are unchanged: hoverText is empty until the new columns
    // arrive.
    followTip();
}

void RangeChart::setNames(const std::array<QString, 4> &names)
{
    m_names = names;
    followTip();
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
    // The columns follow the widget's size, so a resize alone changes the ask, even for the same
    // days.
    return {m_from, m_to, RangePainter::columnsFor(rect())};
}

bool RangeChart::isCurrent() const
{
    return m_shownAsk == wanted();
}

void RangeChart::work(const Ask &ask)
{
    // Nothing is done when the ask is already drawn or is the one being worked out.
    if (ask == m_shownAsk || (m_thread && ask == m_runningAsk))
        return;
    // One at a time; the newest ask is taken up when the one under way ends.
    if (m_thread)
        return;
    m_runningAsk = ask;
    QPointer<RangeChart> self(this);
    // The thread copies `days` and the shared flag and touches no member; `self` is checked again
    // where the result is delivered.
    m_thread = QThread::create([self, ask, days = m_days, closing = m_closing] {
        // Once closing is set, every further day is answered with nullptr.
        const RangeLines::Days unlessClosing = [&](const QDate &day, DaySummary::Detail detail) {
            return closing->load() ? nullptr : days(day, detail);
        };
        RangeLines::Result result = RangeLines::make(unlessClosing, ask.from, ask.to, ask.columns);
        // A result made while closing is dropped, not posted.
        if (closing->load())
            return;
        // The call is queued to the chart's thread, so take() runs there; the check of `self`
        // covers a chart deleted before the call runs.
        QMetaObject::invokeMethod(
            self,
            [self, result = std::move(result), ask]() mutable {
                if (self)
                    self->take(std::move(result), ask);
            },
            Qt::QueuedConnection);
    });
    // The thread is freed later; work(wanted()) then starts the newest ask if it differs from what
    // is shown or under way.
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
    followTip();
    // A result that no longer matches the days and width asked for now is drawn but not announced.
    if (isCurrent())
        emit rangeShown();
}

void RangeChart::followTip()
{
    if (!m_tipAt || !QToolTip::isVisible())
        return;
    // Other days under the pointer: the tip on show says what is there now,
    // or goes while they are being read.
    const QString text = hoverText(*m_tipAt);
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(mapToGlobal(*m_tipAt), text, this);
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
    // Only the days are compared, not the columns: after a resize, the old columns are stretched
    // over the new width until the new ones arrive.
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
    // The pointer's x is scaled to the column count: with 400 columns over a plot 800 pixels wide,
    // x 300 past its left edge gives column 150. The qint64 product keeps the multiplication from
    // overflowing, and max(…, 1) guards a zero width.
    const int column =
        int((at.x() - plot.left()) * qint64(m_shown.columns.size()) / std::max(plot.width(), 1));
    return RangePainter::columnText(m_shown, column, m_unit, m_names);
}

bool RangeChart::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        m_tipAt = help->pos();
        const QString text = hoverText(help->pos());
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, this);
        // The event is taken whether or not a tip shows; m_tipAt lets followTip() redo the tip
        // when the drawing changes.
        return true;
    }
    return QWidget::event(event);
}

void RangeChart::leaveEvent(QEvent *event)
{
    // Once the pointer has left, followTip() no longer brings a tip back.
    m_tipAt.reset();
    QWidget::leaveEvent(event);
}

void RangeChart::wheelEvent(QWheelEvent *event)
{
    const QRect plot = RangePainter::plotRect(rect());
    m_wheelTurn += event->angleDelta().y();
    // A notch of an ordinary wheel is 120; finer wheels add up to one.
    const int steps = m_wheelTurn / QWheelEvent::DefaultDeltasPerStep;
    // For example, a pad sending 40 a time makes one step on its third event, leaving 0; a turn of
    // -200 gives -1 step and carries -80, since the division rounds toward zero.
    m_wheelTurn -= steps * QWheelEvent::DefaultDeltasPerStep;
    event->accept();
    if (steps == 0)
        return;
    // 0 at the plot's left edge and 1 at its right; off the plot, it lies outside 0..1.
    const double fraction =
        (event->position().x() - plot.left()) / double(std::max(plot.width(), 1));
    const auto [from, to] = RangeZoom::zoomed(m_from, m_to, fraction, steps);
    // The chart's own days are not changed here; they change only through setRange().
    emit zoomAsked(from, to);
}
