#pragma once

#include "core/Waiter.h"

#include <QCoreApplication>
#include <functional>

// A wait that takes no time: it lets pending events run once and calls an
// optional hook, so a test can make things happen "during" the wait.
class ImmediateWaiter final : public Waiter
{
public:
    void wait(std::chrono::milliseconds duration) override
    {
        ++m_waits;
        m_total += duration;
        if (m_during)
            m_during();
        QCoreApplication::processEvents();
    }

    void setDuring(std::function<void()> during) { m_during = std::move(during); }
    int waits() const { return m_waits; }
    std::chrono::milliseconds total() const { return m_total; }

private:
    std::function<void()> m_during;
    int m_waits = 0;
    std::chrono::milliseconds m_total{0};
};
