/*
 * Checks that EventLoopWaiter's 60 ms wait lasts at least 60 ms but well under two seconds, and
 * that a 5 ms timer fires at least twice during it.
 */
#include "core/EventLoopWaiter.h"

#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

TEST(EventLoopWaiter, KeepsEventsFlowingAndLastsItsTime)
{
    int ticks = 0;
    QTimer timer;
    timer.setInterval(5ms);
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start();

    QElapsedTimer elapsed;
    elapsed.start();
    EventLoopWaiter().wait(60ms);
    EXPECT_GE(elapsed.elapsed(), 60);
    EXPECT_LT(elapsed.elapsed(), 2000);
    EXPECT_GE(ticks, 2) << "timer events must be handled during the wait";
}

} // namespace
