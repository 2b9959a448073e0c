#include "history/RangeChart.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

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

void RangeChart::setRange(const QDate &from, const QDate &to)
{
    m_from = std::min(from, to);
    m_to = std::max(from, to);
    m_columns = -1;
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

const RangeLines::Result &RangeChart::range() const
{
    const int columns = RangePainter::columnsFor(rect());
    if (columns != m_columns) {
        m_range = RangeLines::make(m_days, m_from, m_to, columns);
        m_columns = columns;
    }
    return m_range;
}

void RangeChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    RangePainter::paint(painter, rect(), range(), RangePainter::screenStyle(), m_marks, m_unit);
}

QString RangeChart::hoverText(const QPoint &at) const
{
    const QRect plot = RangePainter::plotRect(rect());
    if (!plot.contains(at))
        return {};
    const RangeLines::Result &shown = range();
    const int column =
        int((at.x() - plot.left()) * qint64(shown.columns.size()) / std::max(plot.width(), 1));
    return RangePainter::columnText(shown, column, m_unit);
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
