#include "graph/LineSummary.h"

#include "graph/GrafData.h"
#include "graph/LineThinning.h"

#include <algorithm>

LineSummary::Block LineSummary::merge(const Block &a, const Block &b)
{
    Block out = a;
    for (size_t k = 0; k < out.size(); ++k) {
        const Extreme &e = b[k];
        if (e.lowAt < 0)
            continue;
        Extreme &o = out[k];
        if (o.lowAt < 0) {
            o = e;
            continue;
        }
        // On a tie the earlier record stays, as a scan in record order keeps it.
        if (e.low < o.low) {
            o.low = e.low;
            o.lowAt = e.lowAt;
        }
        if (e.high > o.high) {
            o.high = e.high;
            o.highAt = e.highAt;
        }
    }
    return out;
}

void LineSummary::extend(const GrafData &table)
{
    const int records = table.recordCount();
    if (records <= m_records)
        return;

    for (int r = m_records; r < records; ++r) {
        const int minute = table.minuteOfDay(r);
        if (minute < 0 || minute == m_lastMinute)
            continue;
        m_changes.push_back({r, minute, m_lastMinute});
        m_lastMinute = minute;
    }

    if (m_levels.empty())
        m_levels.emplace_back();
    // New whole blocks of the finest size, straight from the records.
    std::vector<Block> &finest = m_levels[0];
    for (int start = int(finest.size()) * FinestBlock; start + FinestBlock <= records;
         start += FinestBlock) {
        Block block;
        for (int r = start; r < start + FinestBlock; ++r) {
            for (int k = 0; k < Lines; ++k) {
                if (!table.hasValue(r, k))
                    continue;
                const float v = table.value(r, k);
                Extreme &e = block[size_t(k)];
                if (e.lowAt < 0) {
                    e = {v, v, r, r};
                    continue;
                }
                if (v < e.low) {
                    e.low = v;
                    e.lowAt = r;
                }
                if (v > e.high) {
                    e.high = v;
                    e.highAt = r;
                }
            }
        }
        finest.push_back(block);
    }
    // Each coarser level from pairs of the one below.
    for (size_t level = 1; m_levels[level - 1].size() >= 2; ++level) {
        if (m_levels.size() == level)
            m_levels.emplace_back();
        const std::vector<Block> &below = m_levels[level - 1];
        std::vector<Block> &here = m_levels[level];
        for (size_t i = here.size(); 2 * i + 1 < below.size(); ++i)
            here.push_back(merge(below[2 * i], below[2 * i + 1]));
    }
    m_records = records;
}

std::span<const AxisTicks::TimeChange> LineSummary::timeChanges(int records) const
{
    const auto end =
        std::lower_bound(m_changes.begin(), m_changes.end(), records,
                         [](const AxisTicks::TimeChange &c, int r) { return c.record < r; });
    return {m_changes.data(), size_t(end - m_changes.begin())};
}

QList<QPointF> LineSummary::line(const GrafData &table, int k, int records, int columns) const
{
    records = std::clamp(records, 0, std::min(m_records, table.recordCount()));
    columns = std::max(columns, 1);

    // Blocks of one size, between columns / 2 and columns of them, each
    // then about one column wide. A line with too few records for that many
    // of the finest blocks is thinned record by record.
    size_t level = 0;
    while (level + 1 < m_levels.size() &&
           qint64(records) > qint64(columns) * (qint64(FinestBlock) << level))
        ++level;
    if (qint64(records) * 2 < qint64(columns) * FinestBlock || m_levels.empty()) {
        std::vector<int> rows;
        rows.reserve(size_t(records));
        for (int r = 0; r < records; ++r)
            if (table.hasValue(r, k))
                rows.push_back(r);
        return LineThinning::thinPoints(
            qsizetype(rows.size()),
            [&](qsizetype i) {
                const int r = rows[size_t(i)];
                return QPointF(r, table.value(r, k));
            },
            columns);
    }

    const int size = FinestBlock << level;
    const std::vector<Block> &blocks = m_levels[level];
    const int whole = std::min(int(blocks.size()), records / size);

    QList<QPointF> out;
    out.reserve(2 * qsizetype(whole) + 6);
    int lastAt = -1;
    const auto add = [&](int r) {
        if (r > lastAt) {
            out.append(QPointF(r, table.value(r, k)));
            lastAt = r;
        }
    };
    const auto addPair = [&](int lowAt, int highAt) {
        add(std::min(lowAt, highAt));
        add(std::max(lowAt, highAt));
    };

    // The line's first point.
    int first = 0;
    while (first < records && !table.hasValue(first, k))
        ++first;
    if (first == records)
        return out;
    add(first);
    for (int i = 0; i < whole; ++i) {
        const Extreme &e = blocks[size_t(i)][size_t(k)];
        if (e.lowAt >= 0)
            addPair(e.lowAt, e.highAt);
    }
    // The records after the last whole block, and the line's last point.
    int lowAt = -1;
    int highAt = -1;
    int last = -1;
    for (int r = whole * size; r < records; ++r) {
        if (!table.hasValue(r, k))
            continue;
        const float v = table.value(r, k);
        if (lowAt < 0 || v < table.value(lowAt, k))
            lowAt = r;
        if (highAt < 0 || v > table.value(highAt, k))
            highAt = r;
        last = r;
    }
    if (lowAt >= 0) {
        addPair(lowAt, highAt);
        add(last);
    } else {
        int r = whole * size - 1;
        while (r > first && !table.hasValue(r, k))
            --r;
        add(r);
    }
    return out;
}
