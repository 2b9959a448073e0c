#include "history/RangeImage.h"
#include "HistoryDays.h"
#include "history/RangeChart.h"
#include "history/RangePainter.h"
#include "history/SummaryCache.h"
#include "history/frmRange.h"
#include "support/ManualClock.h"
#include "ui/Colours.h"

#include <QDateEdit>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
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

} // namespace
