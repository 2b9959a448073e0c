#include "ui/Colours.h"

const std::array<QColor, 4> &Colours::probesOnScreen()
{
    static const std::array<QColor, 4> colours = {QColor(255, 0, 0), QColor(0, 255, 255),
                                                  QColor(255, 255, 0), QColor(0, 255, 0)};
    return colours;
}

const std::array<QColor, 4> &Colours::probesOnPaper()
{
    // Pure yellow all but vanishes on white paper: V03 is printed a dark
    // golden yellow, still the legend's "YEL".
    static const std::array<QColor, 4> colours = {QColor(255, 0, 0), QColor(0, 0, 255),
                                                  QColor(204, 160, 0), QColor(0, 192, 0)};
    return colours;
}

QColor Colours::of(Rgb rgb)
{
    return QColor(rgb.red, rgb.green, rgb.blue);
}

QColor Colours::stale(const QColor &colour)
{
    return colour.darker(300);
}

QColor Colours::alarm()
{
    return QColor(128, 0, 192);
}

QColor Colours::onAlarm(bool stale)
{
    // Dimming to a third, as on black, would leave grey on violet: unreadable.
    return stale ? QColor(184, 184, 184) : QColor(Qt::white);
}

QString Colours::styleText(const QColor &colour)
{
    return QStringLiteral("rgb(%1,%2,%3)").arg(colour.red()).arg(colour.green()).arg(colour.blue());
}
