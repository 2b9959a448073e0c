#include "graph/LineSummary.h"

#include "graph/LineThinning.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
constexpr double MinutesPerDay = 24 * 60;
// A step back of the time of day longer than this is midnight passed; up to
// it, the clock set back (an hour at the end of daylight saving time, a few
// minutes by a correction).
constexpr int LongestSetBack = 12 * 60;
} // namespace

double LineSummary::placeAfter(double previous, int minute)
{
    if (previous < 0)
        return minute;
    const double day = std::floor(previous / MinutesPerDay);
    const double lastMinute = previous - day * MinutesPerDay;
    return (lastMinute - minute > LongestSetBack ? day + 1 : day) * MinutesPerDay + minute;
}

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

void LineSummary::extend(const TableRecords &table)
{
    const int records = table.count();
    if (records <= m_records)
        return;

    for (int r = m_records; r < records; ++r) {
        const int minute = table.minuteOfDay(r);
        if (minute < 0 || minute == m_lastMinute)
            continue;
        const double previous = m_groupPlace.empty() ? -1 : m_groupPlace.back();
        const double place = placeAfter(previous, minute);
        if (place < previous)
            m_setBacks.push_back(r);
        m_changes.push_back({r, minute, m_lastMinute});
        m_groupPlace.push_back(place);
        m_lastMinute = minute;
    }
    if (m_keeps == Keeps::PlacesOnly) {
        m_records = records;
        return;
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

qsizetype LineSummary::groupOf(int r) const
{
    const auto after = std::upper_bound(
        m_changes.begin(), m_changes.end(), r,
        [](int record, const AxisTicks::TimeChange &c) { return record < c.record; });
    return qsizetype(after - m_changes.begin()) - 1;
}

double LineSummary::placeOf(int r, int records) const
{
    return placeIn(groupOf(r), r, records);
}

double LineSummary::placeIn(qsizetype g, int r, int records) const
{
    if (m_changes.empty())
        return r;
    if (g < 0)
        return m_groupPlace.front(); // before the first time: with it
    const int start = m_changes[size_t(g)].record;
    const int end = size_t(g + 1) < m_changes.size() && m_changes[size_t(g + 1)].record < records
                        ? m_changes[size_t(g + 1)].record
                        : records;
    return m_groupPlace[size_t(g)] + double(r - start) / std::max(end - start, 1);
}

int LineSummary::nearestIn(double place, int from, int to, int records) const
{
    // The first record at or after `place`, or the one before it.
    int low = from;
    int high = to - 1;
    while (low < high) {
        const int mid = low + (high - low) / 2;
        if (placeOf(mid, records) < place)
            low = mid + 1;
        else
            high = mid;
    }
    if (low > from && place - placeOf(low - 1, records) <= placeOf(low, records) - place)
        return low - 1;
    return low;
}

int LineSummary::nearest(double place, int records) const
{
    records = std::min(records, m_records);
    if (records <= 0)
        return -1;
    // Places rise within each stretch between the clock's steps back: the
    // nearest of each stretch's nearest.
    int best = -1;
    double bestDistance = 0;
    int from = 0;
    for (size_t i = 0; i <= m_setBacks.size(); ++i) {
        const int to = i < m_setBacks.size() ? std::min(m_setBacks[i], records) : records;
        if (to > from) {
            const int r = nearestIn(place, from, to, records);
            const double distance = std::abs(placeOf(r, records) - place);
            if (best < 0 || distance < bestDistance) {
                best = r;
                bestDistance = distance;
            }
        }
        if (to >= records)
            break;
        from = to;
    }
    return best;
}

std::pair<double, double> LineSummary::extent(int records) const
{
    records = std::min(records, m_records);
    if (records <= 0)
        return {0, 0};
    // Each stretch between steps back rises: the earliest place is one of
    // their first records, the latest one of their last.
    double low = placeOf(0, records);
    double high = placeOf(records - 1, records);
    for (int start : m_setBacks) {
        if (start >= records)
            break;
        low = std::min(low, placeOf(start, records));
        high = std::max(high, placeOf(start - 1, records));
    }
    return {low, high};
}

double LineSummary::medianStep(int records) const
{
    records = std::min(records, m_records);
    if (records < 2)
        return 0;
    if (m_changes.empty())
        return 1;
    // A few more readings do not move a day's usual step: it is worked out
    // again once the day has grown by a sixty-fourth.
    if (m_median.first >= 2 && m_median.first <= records &&
        records - m_median.first <= m_median.first / 64)
        return m_median.second;
    // Steps with how many records take each: within a minute, 1 / its count;
    // between minutes, from the last reading of one to the first of the next.
    // A long file's minutes are sampled evenly: the usual step needs no more.
    const size_t groups = size_t(groupOf(records - 1) + 1);
    const size_t every = std::max<size_t>(groups / MedianSample, 1);
    std::vector<std::pair<double, int>> steps;
    steps.reserve(2 * std::min(groups, size_t(MedianSample)) + 2);
    qint64 total = 0;
    const auto add = [&](double step, int count) {
        steps.push_back({step, count});
        total += count;
    };
    const int before = m_changes.front().record; // records before the first time
    if (before > 1)
        add(0.0, before - 1);
    for (size_t g = 0; g < groups; g += every) {
        const int start = m_changes[g].record;
        const int end = g + 1 < groups ? m_changes[g + 1].record : records;
        // A step back of the clock is no step between readings.
        const double step = g > 0 || before > 0 ? placeIn(qsizetype(g), start, records) -
                                                      placeOf(start - 1, records)
                                                : -1;
        if (step >= 0)
            add(step, 1);
        if (end - start > 1)
            add(1.0 / (end - start), end - start - 1);
    }
    if (steps.empty())
        return 0;
    std::sort(steps.begin(), steps.end());
    qint64 half = (total + 1) / 2; // the middle step
    double median = steps.back().first;
    for (const auto &[step, count] : steps) {
        half -= count;
        if (half <= 0) {
            median = step;
            break;
        }
    }
    m_median = {records, median};
    return median;
}

std::vector<int> LineSummary::breaks(int records, double gap) const
{
    records = std::min(records, m_records);
    // How much each break matters (the time since the record before, a step
    // back more than any gap), the record.
    std::vector<std::pair<double, int>> found;
    const bool gaps = gap > 0;
    // Only where the time changes can it jump: from the last reading of
    // one minute to the first of the next.
    for (size_t g = 1; g < m_changes.size() && m_changes[g].record < records; ++g) {
        const int count = m_changes[g].record - m_changes[g - 1].record;
        const double lastBefore = m_groupPlace[g - 1] + double(count - 1) / count;
        const double step = m_groupPlace[g] - lastBefore;
        if (step < 0) // the clock set back: never a line drawn backwards
            found.push_back({std::numeric_limits<double>::infinity(), m_changes[g].record});
        else if (gaps && step > gap)
            found.push_back({step, m_changes[g].record});
    }
    if (found.size() > size_t(MaxBreaks)) {
        std::nth_element(found.begin(), found.begin() + MaxBreaks, found.end(),
                         [](const auto &a, const auto &b) { return a.first > b.first; });
        found.resize(size_t(MaxBreaks));
    }
    std::vector<int> out;
    out.reserve(found.size());
    for (const auto &f : found)
        out.push_back(f.second);
    std::sort(out.begin(), out.end());
    return out;
}

LineSummary::Line LineSummary::line(const TableRecords &table, int k, int records, int columns,
                                    const std::vector<int> &breaks) const
{
    records = std::clamp(records, 0, std::min(m_records, table.count()));
    columns = std::max(columns, 1);
    Line out;
    if (records == 0)
        return out;

    // The runs: records [runs[i], runs[i + 1]), the line broken between them.
    std::vector<int> runs{0};
    for (int r : breaks)
        if (r > runs.back() && r < records)
            runs.push_back(r);
    runs.push_back(records);
    const auto [first, last] = extent(records);
    const double width = std::max(last - first, 1e-9);
    const auto point = [&](int r) { return QPointF(placeOf(r, records), table.value(r, k)); };

    // Blocks of one size, between columns / 2 and columns of them, each
    // then about one column wide. A line with too few records for that many
    // of the finest blocks is thinned record by record.
    size_t level = 0;
    while (level + 1 < m_levels.size() &&
           qint64(records) > qint64(columns) * (qint64(FinestBlock) << level))
        ++level;
    if (qint64(records) * 2 < qint64(columns) * FinestBlock || m_levels.empty()) {
        std::vector<QPointF> rows;
        for (size_t i = 0; i + 1 < runs.size(); ++i) {
            // The run's points in one pass, each record's time group
            // followed along rather than searched for.
            rows.clear();
            qsizetype g = groupOf(runs[i]);
            for (int r = runs[i]; r < runs[i + 1]; ++r) {
                while (size_t(g + 1) < m_changes.size() && m_changes[size_t(g + 1)].record <= r)
                    ++g;
                if (table.hasValue(r, k))
                    rows.emplace_back(placeIn(g, r, records), table.value(r, k));
            }
            if (rows.empty())
                continue;
            // Each run gets the columns of its share of the time.
            const double share =
                (placeOf(runs[i + 1] - 1, records) - placeOf(runs[i], records)) / width;
            const int runColumns = std::max(int(std::ceil(columns * share)), 1);
            out.runStarts.append(out.points.size());
            out.points.append(LineThinning::thinPoints(
                qsizetype(rows.size()), [&](qsizetype j) { return rows[size_t(j)]; }, runColumns));
        }
        return out;
    }

    const int size = FinestBlock << level;
    const std::vector<Block> &blocks = m_levels[level];
    const int whole = std::min(int(blocks.size()), records / size);
    out.points.reserve(2 * qsizetype(std::min(whole, columns)) + 4 * qsizetype(runs.size()));
    int lastAt = -1;
    const auto add = [&](int r) {
        if (r > lastAt) {
            out.points.append(point(r));
            lastAt = r;
        }
    };
    const auto addPair = [&](int lowAt, int highAt) {
        add(std::min(lowAt, highAt));
        add(std::max(lowAt, highAt));
    };
    // The lowest and highest point of records [from, to), read one by one.
    const auto scan = [&](int from, int to) {
        int lowAt = -1;
        int highAt = -1;
        for (int r = from; r < to; ++r) {
            if (!table.hasValue(r, k))
                continue;
            const float v = table.value(r, k);
            if (lowAt < 0 || v < table.value(lowAt, k))
                lowAt = r;
            if (highAt < 0 || v > table.value(highAt, k))
                highAt = r;
        }
        if (lowAt >= 0)
            addPair(lowAt, highAt);
    };

    for (size_t i = 0; i + 1 < runs.size(); ++i) {
        const int from = runs[i];
        const int to = runs[i + 1];
        int firstAt = from;
        while (firstAt < to && !table.hasValue(firstAt, k))
            ++firstAt;
        if (firstAt == to)
            continue;
        int lastHere = to - 1;
        while (!table.hasValue(lastHere, k))
            --lastHere;
        out.runStarts.append(out.points.size());
        add(firstAt);
        // Whole blocks inside the run from their summary, the records
        // before and after them one by one.
        const int blockFrom = (from + size - 1) / size;
        const int blockTo = std::min(to / size, whole);
        if (blockFrom >= blockTo) {
            scan(from, to);
        } else {
            scan(from, blockFrom * size);
            for (int b = blockFrom; b < blockTo; ++b) {
                const Extreme &e = blocks[size_t(b)][size_t(k)];
                if (e.lowAt >= 0)
                    addPair(e.lowAt, e.highAt);
            }
            scan(blockTo * size, to);
        }
        add(lastHere);
    }
    return out;
}
