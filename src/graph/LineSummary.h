#pragma once

#include "graph/AxisTicks.h"
#include "graph/TableRecords.h"

#include <QList>
#include <QPointF>
#include <array>
#include <utility>
#include <vector>

// What the chart needs of a long table without going over all its records at
// each new reading: where each record lies in time, the lowest and highest
// value of each line in blocks of 64, 128, 256 ... records, and the records
// where the time changes. A day only grows at its end, so each new reading
// adds to the last blocks and the rest stays as it was.
//
// Times. The day log writes the minute ("14:05"); readings of one minute are
// spread evenly over it (six readings 10 s apart lie 10 s apart). A time more
// than twelve hours earlier than the one before it starts the next day, so a
// file of several days runs on (23:59, then 00:05). A smaller step back is
// the computer's clock set back (daylight saving time ending, a correction):
// the readings after it lie at their own times of the same day, over the
// ones before, and the lines break there rather than run backwards. Places
// therefore rise with the records except at those steps back. Records
// without a time of day lie with the time before them; a table without any
// time of day lies by record number instead (one minute each), as its texts
// cannot place it.
class LineSummary
{
public:
    static constexpr int FinestBlock = 64;
    static constexpr int Lines = 4;

    // What the summary keeps: the chart needs everything; what only counts
    // readings by where they lie (the day summaries of many days) needs the
    // places, made in a fraction of the time without the blocks of lowest
    // and highest values (line() then goes over every record).
    enum class Keeps
    {
        Everything,
        PlacesOnly
    };
    explicit LineSummary(Keeps keeps = Keeps::Everything) : m_keeps(keeps) {}

    // Takes in the records of `table` that came after the ones already
    // summarised. `table` must hold those earlier records unchanged.
    void extend(const TableRecords &table);
    int records() const { return m_records; }

    // Whether any record has a time of day.
    bool hasTimes() const { return !m_changes.empty(); }
    // Where record r lies, in minutes from the midnight before the first
    // record, among the first `records` records.
    double placeOf(int r, int records) const;
    // The record of the first `records` nearest to `place`; -1 for none.
    // Where readings lie over others (a clock set back), either may be it.
    int nearest(double place, int records) const;
    // The earliest and latest place of the first `records` records ({0, 0}
    // for none).
    std::pair<double, double> extent(int records) const;

    // Where a time of day `minute` lies that comes after a time at `previous`
    // (a place; negative for none before it): on the same day, or on the
    // next one when it is more than twelve hours earlier in the day.
    static double placeAfter(double previous, int minute);

    // The usual spacing of the first `records` records, in minutes: the
    // median of the steps between them. Kept, and given again until the
    // records grow by a sixty-fourth, so that a long saved day works it out
    // once (where it is read) and a growing day only now and then.
    double medianStep(int records) const;

    // A line as the chart draws it: points (place, value) in record order,
    // in runs that are drawn joined; a new run starts where a gap in time
    // breaks the line.
    struct Line
    {
        QList<QPointF> points;
        QList<qsizetype> runStarts; // index of each run's first point
    };

    // The records, of the first `records`, that start a new run because the
    // time since the record before is more than `gap` minutes (no gap breaks
    // for a gap of 0) or because the clock was set back before them, in
    // order: at most MaxBreaks, the steps back first and then the longest
    // gaps, since a chart cannot show more apart anyway.
    static constexpr int MaxBreaks = 255;
    // The minutes at most that medianStep looks at.
    static constexpr int MedianSample = 1 << 16;
    std::vector<int> breaks(int records, double gap) const;

    // Line k of the first `records` records (at most what was taken in),
    // records without value k left out, broken before each of `breaks`.
    // Each run of records sharing a column (of `columns` across the line)
    // is reduced to its lowest and highest point, so a line has about
    // 2 * columns points at most, with its first and last point and each
    // run's. Short lines come back whole.
    Line line(const TableRecords &table, int k, int records, int columns,
              const std::vector<int> &breaks = {}) const;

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

    // The group of records sharing a time that record r belongs to (-1
    // before the first time).
    qsizetype groupOf(int r) const;
    // placeOf for a record of group g.
    double placeIn(qsizetype g, int r, int records) const;
    // nearest among records [from, to) of the first `records`, whose places
    // rise.
    int nearestIn(double place, int from, int to, int records) const;

    Keeps m_keeps = Keeps::Everything;
    int m_records = 0;
    // m_levels[L][i]: records i * (FinestBlock << L) up to the next block;
    // whole blocks only, the records after the last one are read directly.
    std::vector<std::vector<Block>> m_levels;
    std::vector<AxisTicks::TimeChange> m_changes;
    std::vector<double> m_groupPlace; // where each change's minute lies, days counted
    // The records after which the clock was set back, each the first of a
    // stretch whose places rise again; in record order.
    std::vector<int> m_setBacks;
    int m_lastMinute = -1;
    mutable std::pair<int, double> m_median{-1, 0}; // records, their median step
};
