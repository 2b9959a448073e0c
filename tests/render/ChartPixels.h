#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <algorithm>
#include <array>
#include <optional>

// Reading the screen chart back from its pixels: which pixels show a line's
// colour, and where a line lies.
namespace ChartPixels {

struct Series
{
    const char *name;
    QRgb colour;
};

// The lines' colours on screen, V01 to V04.
inline constexpr std::array<Series, 4> ScreenSeries{{
    {"V01 (red)", 0xffff0000},
    {"V02 (cyan)", 0xff00ffff},
    {"V03 (yellow)", 0xffffff00},
    {"V04 (green)", 0xff00ff00},
}};

// Whether a pixel shows `colour` (each channel full or off): its lit
// channels bright and its dark ones dim. A line drawn with or without
// antialiasing on the black background, or across a grey grid line, passes;
// black, the grey grid and axes, the white labels and the other lines'
// colours do not.
inline bool shows(QRgb pixel, QRgb colour)
{
    int lit = 255;
    int dark = 0;
    const std::array<std::pair<int, int>, 3> channels{{{qRed(pixel), qRed(colour)},
                                                       {qGreen(pixel), qGreen(colour)},
                                                       {qBlue(pixel), qBlue(colour)}}};
    for (const auto &[value, wanted] : channels) {
        if (wanted >= 128)
            lit = std::min(lit, value);
        else
            dark = std::max(dark, value);
    }
    return lit >= 100 && dark <= 90 && lit - dark >= 80;
}

// Where pixels of one colour lie within `area` (the whole image if empty).
struct Extent
{
    int count = 0;
    QRect bounds; // the smallest rectangle holding them; empty when count is 0
};

inline Extent extentOf(const QImage &image, QRgb colour, QRect area = {})
{
    if (area.isEmpty())
        area = image.rect();
    area &= image.rect();
    Extent extent;
    int left = area.right() + 1, right = -1, top = area.bottom() + 1, bottom = -1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (!shows(image.pixel(x, y), colour))
                continue;
            ++extent.count;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (extent.count > 0)
        extent.bounds = QRect(QPoint(left, top), QPoint(right, bottom));
    return extent;
}

// The first pixel of `colour` in `area`, to name in a failure.
inline std::optional<QPoint> firstOf(const QImage &image, QRgb colour, QRect area)
{
    area &= image.rect();
    for (int x = area.left(); x <= area.right(); ++x)
        for (int y = area.top(); y <= area.bottom(); ++y)
            if (shows(image.pixel(x, y), colour))
                return QPoint(x, y);
    return std::nullopt;
}

// The topmost row of `colour` in column x; -1 when the column has none.
inline int topIn(const QImage &image, QRgb colour, int x)
{
    for (int y = 0; y < image.height(); ++y)
        if (shows(image.pixel(x, y), colour))
            return y;
    return -1;
}

inline QString describe(QRgb pixel)
{
    return QStringLiteral("rgb(%1,%2,%3)").arg(qRed(pixel)).arg(qGreen(pixel)).arg(qBlue(pixel));
}

} // namespace ChartPixels
