#pragma once

#include "core/Outcome.h"

#include <QDate>
#include <QString>

#include <optional>
#include <utility>

// The weekly or monthly report that goes out beside the daily print, as its
// own file ExeName + "Report.ini" asks:
//
//   [Report]
//   period=month     (none, week or month; no file: none)
//
// A week runs Monday to Sunday, a month from its first day to its last. The
// report of a period goes out with the first daily print after the period is
// over; the last period reported is kept in a mark file of its own
// (ExeName + "ReportDone.ini"), so a restart does not report it again and a
// daily print the program missed (off over the weekend, a print that failed)
// is made up at the next one.
namespace ScheduledReport {

enum class Period
{
    None,
    Week,
    Month
};

struct Loaded
{
    Period period = Period::None;
    // Why the file was not used, or a value it does not know, for the status
    // line's tooltip; empty when there is nothing to say.
    QString problem;
};
Loaded load(const QString &path);

// The whole week (Monday to Sunday) and the whole month before the one
// `today` is in.
std::pair<QDate, QDate> lastWeek(const QDate &today);
std::pair<QDate, QDate> lastMonth(const QDate &today);

// The period whose report is due at the daily print of `today`: the last
// whole one, when it ended after the last one reported. Without a mark (the
// report was just set up) only on the period's first day, so setting it up
// prints nothing at once.
std::optional<std::pair<QDate, QDate>> due(Period period, const QDate &today,
                                           const std::optional<QDate> &lastReported);

// The last day of the last period reported; none when there is no mark.
std::optional<QDate> loadMark(const QString &path);
// Replaces the mark; the old one stays whole if it cannot be written.
Outcome saveMark(const QString &path, const QDate &lastReported);

} // namespace ScheduledReport
