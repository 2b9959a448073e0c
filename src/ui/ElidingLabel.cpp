/*
 * A plain-text label that, when its text is wider than the room left after margin and indent,
 * paints it cut with an ellipsis on the right and puts the full text in its tooltip, ahead of any
 * tooltip given by setPlainToolTip(). updateToolTip() runs again on each change that can alter
 * whether the text fits: new text, new tooltip, a resize, a font or style change.
 */
#include "ui/ElidingLabel.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QTextDocument>

ElidingLabel::ElidingLabel(const QString &text, QWidget *parent) : QLabel(parent)
{
    // Labels show what they are given as typed, never as markup.
    setTextFormat(Qt::PlainText);
    setFullText(text);
}

void ElidingLabel::setFullText(const QString &text)
{
    // The label keeps the full text; shownText() gives the cut one only for painting.
    QLabel::setText(text);
    updateToolTip();
}

void ElidingLabel::setPlainToolTip(const QString &tip)
{
    m_plainToolTip = tip;
    updateToolTip();
}

QRect ElidingLabel::textRect() const
{
    QRect rect = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    int indentation = indent();
    // A negative indent means half the width of an "x" when the label has a frame, and none
    // without.
    if (indentation < 0)
        indentation = frameWidth() > 0 ? fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 : 0;
    if (alignment() & Qt::AlignLeft)
        rect.setLeft(rect.left() + indentation);
    else if (alignment() & Qt::AlignRight)
        rect.setRight(rect.right() - indentation);
    return rect;
}

bool ElidingLabel::isElided() const
{
    // Measured on the whole text against the room, so a text that fits is painted by QLabel
    // itself, in its own alignment.
    return fontMetrics().horizontalAdvance(text()) > textRect().width();
}

QString ElidingLabel::shownText() const
{
    return isElided() ? fontMetrics().elidedText(text(), Qt::ElideRight, textRect().width())
                      : text();
}

void ElidingLabel::paintEvent(QPaintEvent *event)
{
    if (!isElided()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    drawFrame(&painter);
    const Qt::Alignment vertical = alignment() & Qt::AlignVertical_Mask;
    // A cut text fills the width, so it is drawn from the left; only the label's vertical
    // alignment is kept.
    style()->drawItemText(&painter, textRect(), int(Qt::AlignLeft | vertical), palette(),
                          isEnabled(), shownText(), foregroundRole());
}

void ElidingLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    updateToolTip();
}

void ElidingLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        updateToolTip();
}

void ElidingLabel::updateToolTip()
{
    QString tip = m_plainToolTip;
    // The full text comes first, on its own line, before the tooltip set through
    // setPlainToolTip().
    if (isElided())
        tip = m_plainToolTip.isEmpty() ? text() : text() + QLatin1Char('\n') + m_plainToolTip;
    // A tooltip guesses markup as labels do; texts and reasons quote outside
    // texts (port names, paths), so one that looks like markup is escaped.
    QLabel::setToolTip(
        Qt::mightBeRichText(tip) ? Qt::convertFromPlainText(tip, Qt::WhiteSpaceNormal) : tip);
}
