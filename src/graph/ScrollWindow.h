#pragma once

#include "graph/GrafData.h"

#include <optional>

// The window of records that HScroll1 moves over the graph table: VS records
// (VScroll1) from record HS (HScroll1) on.
namespace ScrollWindow {

struct Result
{
    int maximum = 0; // HScroll1's new maximum: LoadedRecords - VS, never below 0
    int start = 0;   // HS after the maximum is applied
    // VS + 1 record slots copied from the table, from `start` on; slots past
    // the end of the table stay empty. None before any table was loaded.
    std::optional<GrafData> window;
};

// `loadedRecords` is the chart's record count after the last load (the table's
// slots, the empty last one included), `vs` the window size, `hs` the bar's
// value before its maximum was set.
Result apply(const GrafData &table, int loadedRecords, int vs, int hs);

} // namespace ScrollWindow
