#pragma once

#include "core/Outcome.h"

#include <QString>

// How the chart labels its values, kept in a file of its own beside the
// basic settings (ExeName + "Chart.ini"), written with them by "Settings" /
// "Basic":
//
//   [chart]
//   unit=°C
//
// The unit goes on the value axis, into the hover text and onto the printed
// page. An empty `unit=` shows none; no file, or no key, the default.
struct ChartSettings
{
    static QString defaultUnit() { return QStringLiteral("°C"); }
    // Longer than any unit; a hand-edited novel is cut to it.
    static constexpr qsizetype MaxUnitLength = 20;

    QString unit = defaultUnit();

    static ChartSettings load(const QString &path);
    // Replaces the file, as UTF-8; the old one stays whole if the new one
    // cannot be written.
    Outcome save(const QString &path) const;
};
