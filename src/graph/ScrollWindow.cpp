#include "graph/ScrollWindow.h"

#include <algorithm>

ScrollWindow::Result ScrollWindow::apply(const GrafData &table, int loadedRecords, int vs, int hs)
{
    Result result;
    vs = std::max(vs, 1);
    result.maximum = std::max(loadedRecords - vs, 0);
    result.start = std::clamp(hs, 0, result.maximum);
    if (table.isEmpty())
        return result;

    // The bar's right end (start + VS = LoadedRecords) reaches one slot past
    // the table; that slot is shown empty like the table's own last slot, so
    // every position of the bar shows its window.
    GrafData window(vs + 1, table.columnCount());
    const int last = std::min(result.start + vs, table.slotCount() - 1);
    for (int r = result.start; r <= last; ++r)
        for (int c = 0; c < table.columnCount(); ++c)
            window.setCell(r - result.start, c, table.cell(r, c));
    result.window = std::move(window);
    return result;
}
