#include "graph/ScrollWindow.h"
#include "support/GrafTables.h"
#include "support/QtPrinters.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// A loaded table of n records "r0".."r(n-1)" (value column 1 = r) and the
// empty last slot.
GrafData records(int n)
{
    GrafData t;
    for (int r = 0; r < n; ++r)
        GrafTables::append(t, QStringLiteral("r%1").arg(r), {double(r)});
    t.resizeSlots(n + 1);
    return t;
}

TEST(ScrollWindowTable, RecordsShownForEachPositionOfTheBar)
{
    struct Case
    {
        int n; // records loaded; -1 for no table yet
        int vs;
        int hs;
        int maximum;
        int start;
        QStringList shown; // column 0 of the VS shown slots; "" for an empty slot
    };
    const Case cases[] = {
        // Three records, VS 3: LoadedRecords 4, so the bar's maximum is 1.
        {3, 3, 0, 1, 0, {"r0", "r1", "r2"}},
        // The right end reaches one slot past the table: shown, not refused.
        {3, 3, 1, 1, 1, {"r1", "r2", ""}},
        // A value beyond the new maximum moves down to it.
        {3, 3, 120, 1, 1, {"r1", "r2", ""}},
        {10, 3, 7, 8, 7, {"r7", "r8", "r9"}},
        {10, 3, 8, 8, 8, {"r8", "r9", ""}},
        {10, 1, 10, 10, 10, {""}},
        {10, 30, 1, 0, 0, {"r0", "r1", "r2", "r3", "r4", "r5", "r6", "r7", "r8", "r9",
                           "",   "",   "",   "",   "",   "",   "",   "",   "",   "",
                           "",   "",   "",   "",   "",   "",   "",   "",   "",   ""}},
        // More window than records: the bar has nowhere to go.
        {2, 5, 1, 0, 0, {"r0", "r1", "", "", ""}},
    };
    for (const Case &c : cases) {
        const GrafData table = records(c.n);
        const ScrollWindow::Result got = ScrollWindow::apply(table, table.slotCount(), c.vs, c.hs);
        const std::string label = "n " + std::to_string(c.n) + ", vs " + std::to_string(c.vs) +
                                  ", hs " + std::to_string(c.hs);
        EXPECT_EQ(got.maximum, c.maximum) << label;
        EXPECT_EQ(got.start, c.start) << label;
        ASSERT_TRUE(got.window) << label;
        ASSERT_EQ(got.window->slotCount(), c.vs + 1) << label;
        QStringList shown;
        for (int r = 0; r < c.vs; ++r) {
            shown << got.window->timeText(r);
            // The whole record moves, not just its time.
            if (!shown.back().isEmpty()) {
                EXPECT_EQ(GrafTables::cell(*got.window, r, 1), QVariant(double(c.start + r)))
                    << label;
            }
        }
        EXPECT_EQ(shown, c.shown) << label;
    }
}

TEST(ScrollWindowTable, BeforeAnyLoadOnlyTheMaximumChanges)
{
    const ScrollWindow::Result got = ScrollWindow::apply(GrafData(), 0, 3, 1);
    EXPECT_EQ(got.maximum, 0);
    EXPECT_EQ(got.start, 0);
    EXPECT_FALSE(got.window);
}

} // namespace
