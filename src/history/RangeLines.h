#pragma once

#include "history/DaySummary.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

// The arithmetic of a chart over whole days, FROM to TO: the time from
// midnight before FROM to midnight after TO spread over a plot of N pixel
// columns, and for each column and probe the lowest, highest and mean
// reading in its time, from the day summaries. Each column's time is taken in
// the largest pieces that fit it (whole days, then hours, then minutes), so a
// year into 1500 columns looks at a few thousand hours' summaries, not
// millions of readings, and every column's numbers are exact for its time.
class RangeLines
{
public:
    // The summary of a day, at least as fine as asked (Detail::Hours may be
    // answered with minutes too); nullptr for a day without a day file.
    using Days =
        std::function<std::shared_ptr<const DaySummary>(const QDate &, DaySummary::Detail)>;

    struct Label
    {
        double column = 0; // where it goes: 0 the plot's left edge, N its right
        QString text;      // "dd.MM." at a midnight, "hh:mm" between
    };

    struct Result
    {
        QDate from;
        QDate to;
        qint64 minutes = 0; // the time the plot spans
        // Per column, each probe's readings in its time (none: Stat::isEmpty).
        std::vector<DaySummary::Slot> columns;
        // Columns without a single reading of any probe: a day without its
        // file, the panel silent for a while.
        std::vector<bool> gaps;
        QList<Label> labels;
    };

    // FROM..TO (TO before FROM: swapped) into `columns` columns (at least
    // one), at most `maxLabels` time labels. The day before FROM is asked for
    // too, for readings its file placed past its midnight.
    static Result make(const Days &days, QDate from, QDate to, int columns, int maxLabels = 12);

    // The minutes [first, end) from the plot's start that column `c` of
    // `columns` covers. Columns an hour wide or wider cover whole hours, and
    // a day wide or wider whole days: the hour or day whose start falls in
    // the column (a column's edge moves by less than an hour, which no one
    // sees on a plot of months), so that such a plot needs no minutes.
    // Narrower columns cover the minutes whose start falls in them, or the
    // one minute under them when they are narrower than minutes.
    static std::pair<qint64, qint64> columnMinutes(qint64 minutes, int columns, int c);
    // The summaries a plot of `minutes` in `columns` columns needs.
    static DaySummary::Detail detailFor(qint64 minutes, int columns);
};
