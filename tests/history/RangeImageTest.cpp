#include "history/ui/RangeImage.h"
#include "HistoryDays.h"
#include "history/RangeZoom.h"
#include "history/SummaryCache.h"
#include "history/ui/RangeChart.h"
#include "history/ui/RangePainter.h"
#include "history/ui/frmRange.h"
#include "support/ManualClock.h"
#include "ui/Colours.h"

#include <QApplication>
#include <QDateEdit>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

const QDate First(2026, 11, 1);
const QDate Missing = First.addDays(12);
const QDate Last = First.addDays(29);

// Thirty days of readings every 5 minutes, the thirteenth day without its file.
class RangeImageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir().mkpath(m_dir.filePath(QStringLiteral("quenovarsLog"))));
        const QByteArray day = HistoryDays::lines(
            HistoryDays::day(300, [](int k, int s) { return HistoryDays::wave(k, s); }));
        for (QDate d = First; d <= Last; d = d.addDays(1)) {
            if (d != Missing) {
                ASSERT_TRUE(HistoryDays::write(m_cache.dayFilePath(d), day));
            }
        }
    }

    RangeLines::Days days()
    {
        return [this](const QDate &d, DaySummary::Detail detail) { return m_cache.day(d, detail); };
    }

    QTemporaryDir m_dir;
    ManualClock m_clock{QDateTime(Last.addDays(1), QTime(12, 0))};
    SummaryCache m_cache{m_dir.filePath(QStringLiteral("quenovarsLog")), m_clock};
};

// A pixel column shows a probe's colour where a line or band is drawn.
bool probeInColumn(const QImage &image, int x, const QRect &plot)
{
    for (int y = plot.top() + 1; y < plot.bottom(); ++y) {
        const QColor c = image.pixelColor(x, y);
        // The probes' colours are saturated; the grid and the black are grey.
        if (c.saturation() > 80 && c.value() > 60)
            return true;
    }
    return false;
}

// Thirty days with one missing, drawn into a PNG: the missing day's columns
// hold no line at all, the days around it do.
TEST_F(RangeImageTest, AMissingDayIsAGapWithNoLineInside)
{
    const QString file = m_dir.filePath(QStringLiteral("range.png"));
    const QSize size(1200, 400);
    ASSERT_TRUE(RangeImage::save(days(), First, Last, file, size).ok);
    const QImage image(file);
    ASSERT_EQ(image.size(), size);
    const QRect plot = RangePainter::plotRect(QRect(QPoint(0, 0), size));
    const double perDay = plot.width() / 30.0;
    const auto dayColumns = [&](int day) {
        return std::pair{int(plot.left() + day * perDay), int(plot.left() + (day + 1) * perDay)};
    };
    // Inside the missing day (clear of its edges): nothing of any probe.
    const auto [gapFrom, gapTo] = dayColumns(12);
    for (int x = gapFrom + 3; x < gapTo - 3; ++x)
        EXPECT_FALSE(probeInColumn(image, x, plot)) << "x " << x;
    // Every other day: its lines.
    for (int day : {0, 11, 13, 29}) {
        const auto [from, to] = dayColumns(day);
        for (int x = from + 3; x < to - 3; ++x)
            EXPECT_TRUE(probeInColumn(image, x, plot)) << "day " << day << " x " << x;
    }
}

// The window's quick choices end today; the hover names the column's
// readings; Esc closes it; an image is saved through its button.
TEST_F(RangeImageTest, TheRangeWindowsChoicesHoverAndSave)
{
    frmRange window(days(), Last);
    window.resize(1000, 500);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto *from = window.findChild<QDateEdit *>(QStringLiteral("dtpFrom"));
    auto *to = window.findChild<QDateEdit *>(QStringLiteral("dtpTo"));
    ASSERT_TRUE(from && to);
    EXPECT_EQ(from->date(), Last.addDays(-6));
    window.findChild<QPushButton *>(QStringLiteral("cmdDays30"))->click();
    EXPECT_EQ(from->date(), First);
    EXPECT_EQ(to->date(), Last);
    EXPECT_EQ(window.chart().from(), First);
    // Worked out on the chart's own thread; nothing to hover until then.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.chart().isCurrent(); }, 10000));

    const QRect plot = RangePainter::plotRect(window.chart().rect());
    const QString over = window.chart().hoverText(QPoint(plot.left(), plot.center().y()));
    EXPECT_TRUE(over.startsWith(QStringLiteral("01.11.2026 00:00"))) << qPrintable(over);
    EXPECT_TRUE(over.contains(QStringLiteral("V01  min"))) << qPrintable(over);
    const QString overGap = window.chart().hoverText(
        QPoint(plot.left() + int(plot.width() * 12.5 / 30), plot.center().y()));
    EXPECT_TRUE(overGap.contains(QStringLiteral("V01  -"))) << qPrintable(overGap);

    const QString file = m_dir.filePath(QStringLiteral("saved.svg"));
    window.setFileChooser([&](const QString &suggested) {
        EXPECT_EQ(suggested, QStringLiteral("range-261101-261130.png"));
        return file;
    });
    window.saveImage();
    EXPECT_TRUE(QFile::exists(file));

    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
}

// The legend names each probe as the settings do, and so does the hover.
TEST_F(RangeImageTest, TheLegendAndTheHoverNameTheProbes)
{
    frmRange window(days(), Last);
    window.resize(1000, 500);
    window.setNames({QStringLiteral("Cold room:"), QStringLiteral(" Hall "), QString(),
                     QStringLiteral("Spare")});
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const char *legend[] = {"— V01 Cold room", "— V02 Hall", "— V03", "— V04 Spare"};
    for (int k = 0; k < 4; ++k) {
        auto *label = window.findChild<QLabel *>(QStringLiteral("lblLegend%1").arg(k + 1));
        ASSERT_TRUE(label) << k;
        EXPECT_EQ(label->text(), QString::fromUtf8(legend[k]));
        EXPECT_TRUE(label->isVisible());
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.chart().isCurrent(); }, 10000));
    const QRect plot = RangePainter::plotRect(window.chart().rect());
    const QString over = window.chart().hoverText(plot.center());
    for (const char *line :
         {"\nV01 Cold room  min", "\nV02 Hall  min", "\nV03  min", "\nV04 Spare  min"})
        EXPECT_TRUE(over.contains(QString::fromUtf8(line))) << line << "\n" << qPrintable(over);
}

// The wheel shows fewer days (turned away) or more (towards the operator)
// around the day under the pointer; the date fields follow.
TEST_F(RangeImageTest, TheWheelZoomsTheDaysAroundThePointer)
{
    frmRange window(days(), Last);
    window.resize(1000, 500);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.showRange(First, Last);
    auto *from = window.findChild<QDateEdit *>(QStringLiteral("dtpFrom"));
    auto *to = window.findChild<QDateEdit *>(QStringLiteral("dtpTo"));
    const QRect plot = RangePainter::plotRect(window.chart().rect());
    // Over the 11th day of the 30.
    const QPointF at(plot.left() + plot.width() * 10.5 / 30, plot.center().y());
    const auto turn = [&](int delta) {
        QWheelEvent wheel(at, window.chart().mapToGlobal(at), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&window.chart(), &wheel);
    };
    const QDate under = First.addDays(10);
    turn(120);
    EXPECT_EQ(from->date().daysTo(to->date()) + 1, 20);
    EXPECT_TRUE(from->date() <= under && under <= to->date());
    EXPECT_EQ(window.chart().from(), from->date());
    EXPECT_EQ(window.chart().to(), to->date());
    // Half a notch does nothing yet; the other half does a step.
    turn(-60);
    EXPECT_EQ(from->date().daysTo(to->date()) + 1, 20);
    turn(-60);
    EXPECT_EQ(from->date().daysTo(to->date()) + 1, 30);
    EXPECT_EQ(from->date(), First);
}

TEST(RangeZoom, KeepsTheDayUnderThePointer)
{
    const QDate from(2026, 1, 1);
    const struct
    {
        int days;
        double fraction;
        int steps;
        int newFirst; // days after `from`
        int newDays;
    } cases[] = {
        {30, 0.5, 1, 5, 20},      // in, around the middle
        {30, 0.0, 1, 0, 20},      // at the left edge: the first day stays
        {30, 1.0, 1, 10, 20},     // at the right edge: the last day stays
        {30, 0.5, -1, -8, 45},    // out
        {1, 0.5, 1, 0, 1},        // one day is the least
        {1, 0.5, -1, -1, 2},      // out from one day: a day more at least
        {3653, 0.5, -1, 0, 3653}, // ten years is the most
        {30, 0.5, 2, 9, 13},      // two steps at once
    };
    for (const auto &c : cases) {
        const auto [first, last] =
            RangeZoom::zoomed(from, from.addDays(c.days - 1), c.fraction, c.steps);
        EXPECT_EQ(from.daysTo(first), c.newFirst) << c.days << " " << c.fraction << " " << c.steps;
        EXPECT_EQ(first.daysTo(last) + 1, c.newDays) << c.days << " " << c.fraction;
    }
}

// The tip under a resting pointer follows the days shown: after "1 year" it
// says the year's column, not the week's it was shown for.
TEST_F(RangeImageTest, TheHoverFollowsANewRange)
{
    frmRange window(days(), Last);
    window.resize(1000, 500);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    RangeChart &chart = window.chart();
    ASSERT_TRUE(QTest::qWaitFor([&] { return chart.isCurrent(); }, 10000));
    const QPoint at = RangePainter::plotRect(chart.rect()).center();
    QHelpEvent help(QEvent::ToolTip, at, chart.mapToGlobal(at));
    QApplication::sendEvent(&chart, &help);
    const QString week = chart.hoverText(at);
    ASSERT_FALSE(week.isEmpty());
    ASSERT_EQ(QToolTip::text(), week);

    window.findChild<QPushButton *>(QStringLiteral("cmdYear"))->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return chart.isCurrent(); }, 10000));
    const QString year = chart.hoverText(at);
    ASSERT_NE(year, week);
    EXPECT_TRUE(QToolTip::text().isEmpty() || QToolTip::text() == year)
        << qPrintable(QToolTip::text());
    EXPECT_NE(QToolTip::text(), week);
    QToolTip::hideText();
}

// The last date under the plot's right edge is drawn whole, not cut by the
// image's edge.
TEST_F(RangeImageTest, TheLastDateIsDrawnWhole)
{
    const QSize size(900, 300);
    const QDate from = Last.addDays(-6);
    const QRect area(QPoint(0, 0), size);
    const RangeLines::Result range =
        RangeLines::make(days(), from, Last, RangePainter::columnsFor(area));
    ASSERT_FALSE(range.labels.isEmpty());
    const RangeLines::Label &last = range.labels.last();
    ASSERT_EQ(last.column, double(range.columns.size())) << "a label at the right edge";
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    RangePainter::paint(painter, area, range, RangePainter::paperStyle());
    painter.end();

    // The ink of the labels' row in the last label's reach: as wide as its
    // text, and clear of the image's edge.
    QFont font;
    font.setPixelSize(11);
    const int textWidth = QFontMetrics(font).tightBoundingRect(last.text).width();
    const QRect plot = RangePainter::plotRect(area);
    int left = size.width();
    int right = -1;
    for (int x = plot.right() - 2 * textWidth; x < size.width(); ++x)
        for (int y = plot.bottom() + 2; y < size.height(); ++y)
            if (image.pixelColor(x, y).value() < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    ASSERT_GE(right, 0) << "no label drawn";
    EXPECT_LT(right, size.width() - 1) << qPrintable(last.text);
    EXPECT_GE(right - left + 1, textWidth - 3) << qPrintable(last.text);
}

} // namespace
