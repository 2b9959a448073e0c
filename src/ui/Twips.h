#pragma once

#include <QRect>
#include <QSize>

class QWidget;

// Window layouts are given in twips (1440 to the inch); the screen's logical
// DPI turns them into pixels.
namespace Twips {
int toPixels(int twips, const QWidget *onScreenOf = nullptr);
QSize size(int widthTwips, int heightTwips, const QWidget *onScreenOf = nullptr);
QRect rect(int left, int top, int width, int height, const QWidget *onScreenOf = nullptr);
} // namespace Twips
