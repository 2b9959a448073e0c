/*
 * Converts twips to pixels with the logical horizontal DPI of the widget's screen, falling back to
 * the primary screen and then to 96 DPI.
 */
#include "ui/Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cmath>

namespace {
double logicalDpi(const QWidget *widget)
{
    const QScreen *screen =
        widget && widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchX() : 96.0;
}
} // namespace

int Twips::toPixels(int twips, const QWidget *onScreenOf)
{
    // Rounded to nearest: at 96 DPI, 2060 twips give 137.33, so 137 px; size and rect round each
    // value on its own.
    return int(std::lround(twips * logicalDpi(onScreenOf) / 1440.0));
}

QSize Twips::size(int widthTwips, int heightTwips, const QWidget *onScreenOf)
{
    return {toPixels(widthTwips, onScreenOf), toPixels(heightTwips, onScreenOf)};
}

QRect Twips::rect(int left, int top, int width, int height, const QWidget *onScreenOf)
{
    return {toPixels(left, onScreenOf), toPixels(top, onScreenOf), toPixels(width, onScreenOf),
            toPixels(height, onScreenOf)};
}
