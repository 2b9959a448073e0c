// The screen chart as the program draws it (quenovars --render into a PNG),
// checked in its pixels: readings stand at their times of day, a stretch
// without readings stays empty, and a lone reading is seen.
#include "render/ChartPixels.h"
#include "render/RenderProgram.h"
#include "support/QtPrinters.h"

#include <QImage>
#include <cmath>
#include <gtest/gtest.h>

namespace {

using namespace ChartPixels;

constexpr int Width = 1280;
constexpr int Height = 560;

// The fixture drawn at Width x Height; a null image (and a failure) when the
// program did not write one.
QImage drawn(const RenderProgram &program, const QString &fixture)
{
    const QString png = program.work(fixture + QStringLiteral(".png"));
    const RenderProgram::Run run =
        program.render(RenderProgram::fixture(fixture), png,
                       {QStringLiteral("--size"), QStringLiteral("%1x%2").arg(Width).arg(Height)});
    EXPECT_EQ(run.exitCode, 0) << fixture.toStdString() << ": " << run.err.toStdString();
    const QImage image(png);
    EXPECT_EQ(image.size(), QSize(Width, Height)) << fixture.toStdString();
    return image;
}

int minutes(int hour, int minute)
{
    return hour * 60 + minute;
}

TEST(ChartPixels, HoursWithoutReadingsStayEmpty)
{
    // Readings every 5 minutes from 06:00 to 08:00 and from 12:00 to 14:00.
    RenderProgram program;
    const QImage image = drawn(program, QStringLiteral("gap-four-hours.txt"));
    ASSERT_FALSE(image.isNull());

    // V01's first and last readings (06:00 and 14:00) are its leftmost and
    // rightmost pixels; times between lie on the straight line between them.
    const Extent red = extentOf(image, ScreenSeries[0].colour);
    ASSERT_GT(red.count, 0) << "no red line";
    const double x0600 = red.bounds.left();
    const double x1400 = red.bounds.right();
    const auto xAt = [&](int minute) {
        return x0600 +
               (x1400 - x0600) * (minute - minutes(6, 0)) / (minutes(14, 0) - minutes(6, 0));
    };
    // A few pixels are left at each edge for the pen and its antialiasing.
    constexpr int Margin = 4;
    const int gapLeft = int(std::ceil(xAt(minutes(8, 0)))) + Margin;
    const int gapRight = int(std::floor(xAt(minutes(12, 0)))) - Margin;
    ASSERT_GT(gapRight - gapLeft, 100) << "06:00 at x " << x0600 << ", 14:00 at x " << x1400;

    // The rows the lines take (below them: the time labels).
    int top = image.height();
    int bottom = -1;
    for (const Series &series : ScreenSeries) {
        const Extent all = extentOf(image, series.colour);
        ASSERT_GT(all.count, 0) << series.name << " is not drawn";
        top = std::min(top, all.bounds.top());
        bottom = std::max(bottom, all.bounds.bottom());
    }

    const QRect before(QPoint(0, top), QPoint(gapLeft - 1, bottom));
    const QRect gap(QPoint(gapLeft, top), QPoint(gapRight, bottom));
    const QRect after(QPoint(gapRight + 1, top), QPoint(image.width() - 1, bottom));
    for (const Series &series : ScreenSeries) {
        EXPECT_GT(extentOf(image, series.colour, before).count, 0)
            << series.name << " has no line before 08:00";
        EXPECT_GT(extentOf(image, series.colour, after).count, 0)
            << series.name << " has no line after 12:00";
        const Extent inside = extentOf(image, series.colour, gap);
        if (inside.count > 0) {
            const QPoint first = *firstOf(image, series.colour, gap);
            ADD_FAILURE() << series.name << ": " << inside.count
                          << " pixels of its colour between 08:00 and 12:00 (x " << gapLeft
                          << " to " << gapRight << ", y " << top << " to " << bottom
                          << "), where there is no reading; the first at (" << first.x() << ", "
                          << first.y() << "), " << describe(image.pixel(first)).toStdString();
        }
    }
}

TEST(ChartPixels, ReadingsStandAtTheirTimesOfDay)
{
    // V01 holds at 20 from 10:00 to 10:10 (readings 5 minutes apart), then
    // rises to 30 at 11:00 (readings 10 minutes apart). On a time axis the
    // corner lies 10 of the line's 60 minutes from its start; spaced by
    // record it would be 2 of its 7 steps.
    RenderProgram program;
    const QImage image = drawn(program, QStringLiteral("flat-then-rising.txt"));
    ASSERT_FALSE(image.isNull());
    const QRgb red = ScreenSeries[0].colour;
    const Extent line = extentOf(image, red);
    ASSERT_GT(line.count, 0) << "no red line";
    const int x1000 = line.bounds.left();
    const int x1100 = line.bounds.right();
    ASSERT_GT(x1100 - x1000, 300) << "the line is too short to measure";

    // The flat part's row, just right of its start; the corner is the last
    // column from the left whose line is still on that row.
    const int flatRow = topIn(image, red, x1000 + 2);
    ASSERT_GE(flatRow, 0);
    int corner = x1000;
    for (int x = x1000; x <= x1100; ++x) {
        const int row = topIn(image, red, x);
        if (row < 0)
            continue;
        if (row < flatRow - 1)
            break;
        corner = x;
    }
    const double at = double(corner - x1000) / (x1100 - x1000);
    EXPECT_NEAR(at, 10.0 / 60.0, 0.03)
        << "the 10:10 corner is at x " << corner << ", " << at << " of the line from x " << x1000
        << " (10:00) to x " << x1100 << " (11:00); by time it belongs at 1/6, by record count "
        << "at 2/7";
    // The rise is there: 11:00 stands well above the flat part.
    EXPECT_LT(topIn(image, red, x1100), flatRow - 50);
}

TEST(ChartPixels, AClockSetBackKeepsTheDayAcrossThePlot)
{
    // A clock set back within the day is no new day: the readings after it
    // stand at their own times, so the day's lines run across the whole plot
    // without a stretch left empty (before, the day ran on to the next one
    // and its readings stood as slivers at both edges).
    struct Case
    {
        const char *fixture;
        const char *what;
    };
    const Case cases[] = {
        {"dst-hour-twice.txt", "readings every 10 minutes, 02:00 to 02:50 twice"},
        {"clock-back-one-minute.txt", "12 minutes of readings, 10:05 then 10:04"},
    };
    RenderProgram program;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QImage image = drawn(program, QLatin1String(c.fixture));
        ASSERT_FALSE(image.isNull());
        for (const Series &series : ScreenSeries) {
            const Extent line = extentOf(image, series.colour);
            ASSERT_GT(line.count, 0) << series.name << " is not drawn";
            EXPECT_GT(line.bounds.width(), Width * 8 / 10) << series.name;
            int empty = 0;
            for (int x = line.bounds.left(); x <= line.bounds.right(); ++x)
                if (extentOf(image, series.colour, QRect(x, 0, 1, Height)).count == 0)
                    ++empty;
            EXPECT_LE(empty, line.bounds.width() / 50)
                << series.name << ": " << empty << " columns without it between x "
                << line.bounds.left() << " and " << line.bounds.right();
        }
    }
}

TEST(ChartPixels, OneReadingShowsAsAMarker)
{
    // One record: 21.5, 23.5, 25.5, 27.5 at 12:00.
    RenderProgram program;
    const QImage image = drawn(program, QStringLiteral("one-record.txt"));
    ASSERT_FALSE(image.isNull());
    int below = image.height();
    for (const Series &series : ScreenSeries) {
        const Extent marker = extentOf(image, series.colour);
        EXPECT_GE(marker.count, 9) << series.name << ": only " << marker.count
                                   << " pixels of its colour; a reading alone must be seen";
        if (marker.count == 0)
            continue;
        // A blob where the reading is, not a line across the chart.
        EXPECT_LE(marker.bounds.width(), 30) << series.name;
        EXPECT_LE(marker.bounds.height(), 30) << series.name;
        // Each value above the one before.
        EXPECT_LT(marker.bounds.center().y(), below) << series.name;
        below = marker.bounds.center().y();
    }
}

} // namespace
