#pragma once

#include <algorithm>
#include <chrono>

// How long to wait before the next try at the broker: 1 s after the first
// failure, twice as long after each further one, never more than 60 s; back
// to 1 s once a connection is made.
class MqttBackoff
{
public:
    static constexpr std::chrono::seconds First{1};
    static constexpr std::chrono::seconds Longest{60};

    // The wait before the next try, counting this failure.
    std::chrono::seconds next()
    {
        const std::chrono::seconds wait = m_next;
        m_next = std::min(m_next * 2, Longest);
        return wait;
    }
    // A connection was made.
    void reset() { m_next = First; }

private:
    std::chrono::seconds m_next = First;
};
