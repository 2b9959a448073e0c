#pragma once

#include "core/Outcome.h"
#include "history/PeriodReport.h"

struct ReportSetup;

class QPrinter;

// The period report on paper, A4 landscape as the daily print: a heading with
// the days and when it was made, a table of the probes (minimum and maximum
// with when, mean, time beyond the limits), how complete the log is, the gaps
// and the alarms. Lists too long for one page go on over the next ones;
// nothing is cut.
namespace ReportPage {

// Prints the report onto `printer`, already set up; false when the printer
// did not take it.
bool print(QPrinter &printer, const PeriodReport::Result &report, const ReportSetup &page);

// Saves the report as a PDF, written beside `file` and given its name only
// when whole.
Outcome savePdf(const QString &file, const PeriodReport::Result &report, const ReportSetup &page);

} // namespace ReportPage
