// Feeds arbitrary file contents to the log table loader, as the graph window
// would load a day file: it must never crash or hang, and what it gives back
// must be a table the chart can draw (one time text and finite values or
// absent values per record, an empty last slot) or the previous table as it was.
// Besides the program's four values, the same bytes are loaded with another
// column count (more than the loader keeps fields for, too).
#include "graph/CAutoData4P.h"

#include <QMetaType>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

GrafData previousTable()
{
    GrafData t;
    t.appendRecord(t.addTime(QStringLiteral("previous")), {21.5f, 0, 0, 0}, 1u);
    t.resizeSlots(2);
    return t;
}

void check(bool condition)
{
    if (!condition)
        std::abort();
}

void load(QByteArrayView bytes, int lastColumn)
{
    static const GrafData previous = previousTable();
    const CAutoData4P::Result result =
        CAutoData4P(lastColumn).fromBytes(bytes, previous, QStringLiteral("/log/241203.txt"));
    const qsizetype lines = std::count(bytes.begin(), bytes.end(), '\n') + 1;

    if (result.error) {
        check(result.records == 0);
        check(result.table == previous);
        check(result.error->line >= 0 && result.error->line <= lines);
        check(!result.error->describe().isEmpty());
        return;
    }
    if (result.records == 0) {
        check(result.table == previous);
        return;
    }

    const GrafData &table = result.table;
    const int values = std::min(lastColumn, GrafData::ValueColumns);
    check(result.records <= lines);
    check(table.slotCount() == result.records + 1);
    check(table.recordCount() == result.records);
    bool anyNumber = false;
    for (int r = 0; r < result.records; ++r) {
        check(table.timeIndex(r) >= 0);
        for (int k = 0; k < GrafData::ValueColumns; ++k) {
            if (!table.hasValue(r, k))
                continue;
            check(k < values && std::isfinite(table.value(r, k)));
            anyNumber = true;
        }
    }
    check(anyNumber || values == 0);
    check(table.timeIndex(result.records) < 0 && table.timeText(result.records).isEmpty());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    load(bytes, 4);
    load(bytes, int(size % 67));
    return 0;
}
