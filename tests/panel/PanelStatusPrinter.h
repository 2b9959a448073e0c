#pragma once

#include "core/PanelStatus.h"

#include <ostream>

// Readable GoogleTest messages for status colours.
inline void PrintTo(const PanelStatus::Rgb &c, std::ostream *os)
{
    *os << "rgb(" << c.red << "," << c.green << "," << c.blue << ")";
}
