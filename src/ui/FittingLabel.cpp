#include "ui/FittingLabel.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <algorithm>
#include <span>

FittingLabel::FittingLabel(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    // Shown as given, never as markup.
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
}

FittingLabel::Fit FittingLabel::fit() const
{
    const QRect box = contentsRect();
    const int horizontal = int(alignment() & Qt::AlignHorizontal_Mask);
    Fit fit{font(), horizontal | Qt::AlignVCenter | Qt::TextWordWrap, true};
    if (text().isEmpty() || box.isEmpty())
        return fit;
    const qreal own = font().pointSizeF() > 0 ? font().pointSizeF() : SmallestPointSize;
    // Half a point at a time, from the label's own size down; words are
    // broken only when no size keeps them whole (a long path).
    static constexpr int wrapping[] = {Qt::TextWordWrap, Qt::TextWrapAnywhere};
    static constexpr int oneLine[] = {Qt::TextSingleLine};
    const std::span<const int> wraps =
        wordWrap() ? std::span<const int>(wrapping) : std::span<const int>(oneLine);
    for (const int wrap : wraps) {
        for (qreal size = own; size >= SmallestPointSize - 0.01; size -= 0.5) {
            QFont candidate = font();
            candidate.setPointSizeF(size);
            const QRect needed =
                QFontMetrics(candidate).boundingRect(box, horizontal | wrap, text());
            if (needed.width() <= box.width() && needed.height() <= box.height())
                return {candidate, horizontal | Qt::AlignVCenter | wrap, true};
        }
    }
    // Too long even so: its start shows, from the top (on its one line, from
    // the left).
    fit.font.setPointSizeF(std::min(own, SmallestPointSize));
    fit.flags = wordWrap() ? horizontal | Qt::AlignTop | Qt::TextWrapAnywhere
                           : Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    fit.whole = false;
    return fit;
}

void FittingLabel::paintEvent(QPaintEvent *event)
{
    // The frame and the styled background as any label has them.
    QFrame::paintEvent(event);
    const Fit shown = fit();
    QPainter painter(this);
    painter.setFont(shown.font);
    painter.setClipRect(contentsRect());
    style()->drawItemText(&painter, contentsRect(), shown.flags, palette(), isEnabled(), text(),
                          foregroundRole());
}
