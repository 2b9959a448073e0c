#pragma once

#include "core/AppContext.h"
#include "station/StationPrinter.h"

#include <memory>

class PrintCommands;
class Station;
class frmAutoPrintGraf1;

// The service's printing, with no window that shows the day: the daily print
// draws today's day file onto a page of its own, never on a screen, with the
// legend, the unit and the day's alarms as the window's page has them, and
// prints it on the chosen printer as the window would; the report goes the
// same way. Outcomes go to the Station's status line, and from there to the
// service's journal.
class ServicePrinter : public StationPrinter
{
public:
    ServicePrinter(const AppContext &context, Station &station);
    ~ServicePrinter() override;

    bool printToday() override;
    bool printReport(const PeriodReport::Result &report, const ReportSetup &setup) override;

private:
    const AppContext &m_context;
    Station &m_station;
    std::unique_ptr<frmAutoPrintGraf1> m_page;
    std::unique_ptr<PrintCommands> m_commands;
};
