#include "ui/FittingLabel.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>

FittingLabel::FittingLabel(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    // Values are shown as typed, never as markup.
    setTextFormat(Qt::PlainText);
}

QRect FittingLabel::textRect() const
{
    // A little room each side, so that a shrunk text does not touch the frame.
    const int side = fontMetrics().horizontalAdvance(QLatin1Char('x')) / 4;
    return contentsRect().adjusted(margin() + side, margin(), -margin() - side, -margin());
}

QFont FittingLabel::shownFont() const
{
    QFont shown = font();
    const qreal room = textRect().width();
    const qreal wide = QFontMetricsF(shown).horizontalAdvance(text());
    if (room <= 0 || wide <= room)
        return shown;
    // Glyphs do not scale exactly with the size, so it is taken down in
    // small steps until the text fits.
    qreal size = shown.pointSizeF() * room / wide;
    for (shown.setPointSizeF(size);
         size > 1 && QFontMetricsF(shown).horizontalAdvance(text()) > room;
         shown.setPointSizeF(size))
        size *= 0.95;
    return shown;
}

void FittingLabel::paintEvent(QPaintEvent *event)
{
    const QFont shown = shownFont();
    if (shown == font()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    drawFrame(&painter);
    painter.setFont(shown);
    style()->drawItemText(&painter, textRect(), int(alignment()), palette(), isEnabled(), text(),
                          foregroundRole());
}
