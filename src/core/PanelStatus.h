#pragma once

#include "core/Rgb.h"

#include <QString>

// What the status line (on the panel window) shows: a text on a background
// colour, with the longer story (the system's reason) as its tooltip, and,
// beside it, the reason for a problem in words with what to do about it, or
// the latest outcome (a print saved).
struct PanelStatus
{
    using Rgb = ::Rgb;

    static constexpr Rgb Loaded{224, 224, 224};
    static constexpr Rgb Receiving{192, 255, 192};
    static constexpr Rgb NoResponse{255, 192, 255};
    static constexpr Rgb PortError{255, 128, 128};

    QString text = QStringLiteral("Status:");
    Rgb background = Loaded;
    QString toolTip;
    QString reason;

    friend bool operator==(const PanelStatus &, const PanelStatus &) = default;
};
