#pragma once

#include <algorithm>
#include <chrono>

// How long to wait before the next try at the broker: 1 s after the first
// failure, twice as long after each further one, never more than 60 s.
//
// Only a connection that lasted a minute (Stable) starts the waits again at
// 1 s. One that the broker closes soon after accepting it (another logger
// with the same client_id taking the session over, a broker that closes new
// connections) counts as a failure like any other, so such a pair backs off
// to a try a minute instead of taking turns every second for ever.
class MqttBackoff
{
public:
    static constexpr std::chrono::seconds First{1};
    static constexpr std::chrono::seconds Longest{60};
    // A connection up this long was a working one: the outage that ends it
    // is a new one (and "down since" starts again there).
    static constexpr std::chrono::seconds Stable{60};

    // The wait before the next try, counting this failure. `lasted`: how long
    // the connection that ended had been up; zero when none was made.
    std::chrono::seconds next(std::chrono::seconds lasted = std::chrono::seconds::zero())
    {
        if (lasted >= Stable)
            reset();
        const std::chrono::seconds wait = m_next;
        m_next = std::min(m_next * 2, Longest);
        return wait;
    }
    // Starts again at First.
    void reset() { m_next = First; }

private:
    std::chrono::seconds m_next = First;
};
