#include "graph/DayCaption.h"

#include <gtest/gtest.h>

// The chart says which day it shows, and that a saved day is not today's.
TEST(DayCaptionTable, NamesTheDayAndTheFile)
{
    struct Case
    {
        const char *path;
        bool saved;
        const char *text;
    };
    const Case cases[] = {
        {"/data/quenovarsLog/261213.txt", false, "13.12.2026  261213.txt"},
        {"/data/quenovarsLog/261210.txt", true,
         "Saved day: 10.12.2026  261210.txt; readings go on into today's file"},
        {"/home/op/report.txt", true, "Saved day: report.txt; readings go on into today's file"},
        {"/data/quenovarsLog/261341.txt", false, "261341.txt"}, // no such day
        {"", false, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DayCaption::text(QString::fromUtf8(c.path), c.saved), QString::fromUtf8(c.text))
            << c.path;
}
