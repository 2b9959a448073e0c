#pragma once

#include "core/Waiter.h"

// Waits on a monotonic clock while running a local event loop, so nothing
// freezes and a wait begun just before midnight still ends.
class EventLoopWaiter final : public Waiter
{
public:
    void wait(std::chrono::milliseconds duration) override;
};
