#pragma once

#include "core/PanelSettings.h"
#include "support/QtPrinters.h"

#include <ostream>

// Readable GoogleTest messages for panel settings. Every test of one
// executable that compares them includes this, so that they all print alike.
inline void PrintTo(const PanelSettings &s, std::ostream *os)
{
    *os << "{Com ";
    PrintTo(s.Com, os);
    *os << ", Baud ";
    PrintTo(s.Baud, os);
    *os << ", ID ";
    PrintTo(s.ID, os);
    *os << ", Naziv ";
    PrintTo(s.Naziv, os);
    *os << "}";
}
