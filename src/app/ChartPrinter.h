#pragma once

#include "station/StationPrinter.h"

class Graf1;
class PrintCommands;

// The window's printing for the logger: the daily print is today's chart as
// the graph window loads it (a saved day left open gives way to it), on the
// printer the print commands chose; the report goes the same way.
class ChartPrinter : public StationPrinter
{
public:
    ChartPrinter(Graf1 &graf1, PrintCommands &commands);

    bool printToday() override;
    bool printReport(const PeriodReport::Result &report, const ReportSetup &setup) override;

private:
    Graf1 &m_graf1;
    PrintCommands &m_commands;
};
