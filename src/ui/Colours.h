#pragma once

#include "core/Rgb.h"

#include <QColor>
#include <QString>
#include <array>

// The colours every window shares: the four probes, V01 to V04, on screen
// and on paper, and the logic's colours (the status line's) as Qt colours.
namespace Colours {

// On black: red, cyan, yellow, green.
const std::array<QColor, 4> &probesOnScreen();
// On white paper: red, blue, a dark yellow, a darker green.
const std::array<QColor, 4> &probesOnPaper();

QColor of(Rgb rgb);
// A colour dimmed, for a value that is older than its cycle.
QColor stale(const QColor &colour);
// An alarm's fill, on the value boxes and the alarm line: a violet that no
// probe has, on screen or on paper, so a red probe's alarm stands out too.
QColor alarm();
// Digits on the alarm fill: white, or for a value older than its cycle a
// grey that still reads on it.
QColor onAlarm(bool stale);
// "rgb(r,g,b)", for style sheets.
QString styleText(const QColor &colour);

} // namespace Colours
