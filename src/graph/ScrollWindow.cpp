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
    result.window = table.window(result.start, vs + 1);
    return result;
}
