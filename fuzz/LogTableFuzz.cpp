// Feeds arbitrary file contents to the log table loader, as the graph window
// would load a day file: it must never crash or hang, and what it gives back
// must be a table the chart can draw (one time text and finite values or
// empty cells per record, an empty last slot) or the previous table as it was.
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
    GrafData t(2, 5);
    t.setCell(0, 0, QStringLiteral("previous"));
    t.setCell(0, 1, 21.5);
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
    const int columns = lastColumn + 1;
    check(result.records <= lines);
    check(table.slotCount() == result.records + 1);
    check(table.columnCount() == columns);
    bool anyNumber = false;
    for (int r = 0; r < result.records; ++r) {
        check(table.cell(r, 0).typeId() == QMetaType::QString);
        for (int c = 1; c < columns; ++c) {
            const QVariant &value = table.cell(r, c);
            if (value.isNull())
                continue;
            check(value.typeId() == QMetaType::Double && std::isfinite(value.toDouble()));
            anyNumber = true;
        }
    }
    check(anyNumber || columns == 1);
    for (int c = 0; c < columns; ++c)
        check(table.cell(result.records, c).isNull());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    load(bytes, 4);
    load(bytes, int(size % 67));
    return 0;
}
