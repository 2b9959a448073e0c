#pragma once

#include <chrono>

// A short wait during which timer ticks and received bytes are still handled
// (before the port opens, before a page prints). Tests replace it.
class Waiter
{
public:
    virtual ~Waiter() = default;
    virtual void wait(std::chrono::milliseconds duration) = 0;
};
