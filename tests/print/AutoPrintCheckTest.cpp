#include "print/AutoPrintCheck.h"
#include "print/AutoPrintMark.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

TEST(AutoPrintCheckTest, SetTimeReached)
{
    struct Case
    {
        QString set;
        QString now;
        bool reached;
    };
    const Case cases[] = {
        {"23:55", "23:55", true},  {"23:55", "23:54", false},  {"23:55", "23:59", true},
        {"00:00", "00:00", true},  {"09:00", "10:30", true},   {"", "12:00", false},
        {"6:30", "23:00", false},  {"06:30:", "23:00", false}, {"ab:cd", "23:59", false},
        {"24:00", "23:59", false}, {"23:5a", "23:59", false},  {"0:00 ", "23:59", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AutoPrintCheck::timeReached(c.set, c.now), c.reached)
            << qPrintable(c.set) << " at " << qPrintable(c.now);
}

TEST(AutoPrintCheckTest, MarkIsArmedAgainOnALaterDayOnly)
{
    const QDate day(2024, 12, 3);
    AutoPrintMark mark;
    EXPECT_TRUE(mark.isArmed());
    EXPECT_FALSE(mark.newDay(day));

    mark.setPrinted(day);
    EXPECT_FALSE(mark.isArmed());
    EXPECT_FALSE(mark.newDay(day));
    EXPECT_FALSE(mark.isArmed());

    EXPECT_TRUE(mark.newDay(day.addDays(1)));
    EXPECT_TRUE(mark.isArmed());
    // A clock set back a day is another day too.
    mark.setPrinted(day);
    EXPECT_TRUE(mark.newDay(day.addDays(-1)));
}

} // namespace
