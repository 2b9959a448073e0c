#pragma once

#include "history/PeriodReport.h"
#include "history/ReportSetup.h"

// What puts the logger's pages on paper: the day's chart for the daily
// auto-print, and the scheduled report. The window prints what its graph
// shows; the service draws the pages off screen. Both report every outcome
// on the status line.
class StationPrinter
{
public:
    virtual ~StationPrinter() = default;

    // Today's chart, on the chosen printer; whether it went out.
    virtual bool printToday() = 0;
    // The report, where the chart goes; whether it went out.
    virtual bool printReport(const PeriodReport::Result &report, const ReportSetup &setup) = 0;

protected:
    StationPrinter() = default;
    StationPrinter(const StationPrinter &) = default;
    StationPrinter &operator=(const StationPrinter &) = default;
};
