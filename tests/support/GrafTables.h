#pragma once

#include "graph/GrafData.h"

#include <QVariant>
#include <initializer_list>
#include <optional>

// Graph tables as tests write and read them: a record is a time text and up
// to four values, an absent value written as std::nullopt.
namespace GrafTables {

inline void append(GrafData &table, const QString &time,
                   std::initializer_list<std::optional<double>> values)
{
    std::array<float, GrafData::ValueColumns> stored{};
    unsigned present = 0;
    int k = 0;
    for (const std::optional<double> &v : values) {
        if (v) {
            stored[size_t(k)] = float(*v);
            present |= 1u << k;
        }
        ++k;
    }
    table.appendRecord(table.addTime(time), stored, present);
}

// Column 0 the time text, columns 1..4 the values as doubles; an empty slot
// or an absent value is an invalid QVariant.
inline QVariant cell(const GrafData &table, int r, int c)
{
    if (r >= table.recordCount())
        return {};
    if (c == 0)
        return table.timeText(r);
    if (!table.hasValue(r, c - 1))
        return {};
    return double(table.value(r, c - 1));
}

// An expected cell as the table stores it: numbers as the readings' floats.
inline QVariant stored(const QVariant &expected)
{
    if (expected.typeId() == QMetaType::Double)
        return double(float(expected.toDouble()));
    return expected;
}

} // namespace GrafTables
