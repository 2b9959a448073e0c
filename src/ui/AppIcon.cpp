/*
 * Draws the icon at six sizes, 16 to 256 pixels, each a black square with four bars in the probes'
 * screen colours, and gathers them into one QIcon.
 */
#include "ui/AppIcon.h"

#include "ui/Colours.h"

#include <QPainter>
#include <QPixmap>

QIcon AppIcon::make()
{
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128, 256}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::black);
        QPainter painter(&pixmap);
        // The four probes' colours, as bars of a chart.
        const std::array<QColor, 4> &colours = Colours::probesOnScreen();
        const double heights[] = {0.55, 0.8, 0.4, 0.65};
        const double slot = size / 4.0;
        for (int i = 0; i < 4; ++i) {
            // Heights use size - 2 and bars end at size - 1; at 16 pixels the second bar is 0.8 *
            // 14 = 11.2 high.
            const double h = heights[i] * (size - 2);
            painter.fillRect(QRectF(i * slot + slot * 0.15, size - 1 - h, slot * 0.7, h),
                             colours[size_t(i)]);
        }
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}
