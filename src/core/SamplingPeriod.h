#pragma once

#include <QtGlobal>

// How long a measuring cycle takes: the count up to the sampling time STime,
// then the four requests two seconds apart and the end of the cycle.
struct SamplingPeriod
{
    // The end of the cycle comes this many seconds after STime.
    static constexpr int CycleEnd = 8;

    // Seconds from one reading to the next; 0 when sampling is off.
    static constexpr int of(qint16 sTime) { return sTime > 0 ? sTime + CycleEnd : 0; }
};
