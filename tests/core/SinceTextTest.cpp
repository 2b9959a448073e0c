/*
 * Checks that SinceText::since gives only the hour and minute when start and now fall on the same
 * calendar date, and the date with the time otherwise, including around midnight and when the
 * clock runs backwards.
 */
#include "core/SinceText.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Builds a local date and time; seconds default to zero.
QDateTime at(int year, int month, int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

TEST(SinceText, TimeAloneOnTheSameDayWithTheDateOtherwise)
{
    struct Case
    {
        const char *name;
        QDateTime start;
        QDateTime now;
        QString text;
    };
    // Calendar date decides, not elapsed time: 23:59 to 00:00 shows the date, 00:00 to 23:59:59
    // does not. Seconds are dropped, so 09:07:30 reads 09:07.
    const Case cases[] = {
        {"same day", at(2024, 12, 3, 9, 7, 30), at(2024, 12, 3, 14, 0), "09:07"},
        {"this very moment", at(2024, 12, 3, 9, 7), at(2024, 12, 3, 9, 7), "09:07"},
        {"yesterday", at(2024, 12, 3, 9, 7), at(2024, 12, 4, 8, 0), "03.12.2024 09:07"},
        {"last minute of the day", at(2024, 12, 3, 0, 0), at(2024, 12, 3, 23, 59, 59), "00:00"},
        {"just past midnight", at(2024, 12, 3, 23, 59), at(2024, 12, 4, 0, 0), "03.12.2024 23:59"},
        {"a year ago, same date", at(2023, 12, 3, 9, 7), at(2024, 12, 3, 9, 7), "03.12.2023 09:07"},
        {"clock set back, same day", at(2024, 12, 3, 9, 7), at(2024, 12, 3, 8, 0), "09:07"},
        {"clock set back past midnight", at(2024, 12, 4, 0, 5), at(2024, 12, 3, 23, 50),
         "04.12.2024 00:05"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SinceText::since(c.start, c.now), c.text) << c.name;
}

} // namespace
