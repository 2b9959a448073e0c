#pragma once

#include <QDateTime>

// The date and time of day the program works with. Production reads the
// system clock; tests set it.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};
