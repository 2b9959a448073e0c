#pragma once

#include "graph/AxisTicks.h"

#include <QList>
#include <QPointF>
#include <array>
#include <vector>

class GrafData;

// What the chart needs of a long table without going over all its records at
// each new reading: the lowest and highest value of each line in blocks of
// 64, 128, 256 ... records, and the records where the time changes. A day
// only grows at its end, so each new reading adds to the last blocks and the
// rest stays as it was.
class LineSummary
{
public:
    static constexpr int FinestBlock = 64;
    static constexpr int Lines = 4;

    // Takes in the records of `table` that came after the ones already
    // summarised. `table` must hold those earlier records unchanged.
    void extend(const GrafData &table);
    int records() const { return m_records; }

    // Line k of the first `records` records (at most what was taken in), as
    // points (record, value), records without value k left out: at most
    // about 2 * columns + 2 points, with each run of records sharing a
    // column reduced to its lowest and highest point, in record order, and
    // always the line's first and last point. Shorter lines come back whole.
    QList<QPointF> line(const GrafData &table, int k, int records, int columns) const;

    // The records, of the first `records`, where the time changes (and the
    // first time), for the time labels.
    std::span<const AxisTicks::TimeChange> timeChanges(int records) const;

private:
    struct Extreme
    {
        float low = 0;
        float high = 0;
        qint32 lowAt = -1; // -1: no record of the block has the value
        qint32 highAt = -1;
    };
    using Block = std::array<Extreme, Lines>;
    static Block merge(const Block &a, const Block &b);

    int m_records = 0;
    // m_levels[L][i]: records i * (FinestBlock << L) up to the next block;
    // whole blocks only, the records after the last one are read directly.
    std::vector<std::vector<Block>> m_levels;
    std::vector<AxisTicks::TimeChange> m_changes;
    int m_lastMinute = -1;
};
