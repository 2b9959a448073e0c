/*
 * Routes the logger's daily chart and report printing through the shared print commands.
 */
#include "app/ChartPrinter.h"

#include "graph/ui/Graf1.h"
#include "history/ui/ReportPage.h"
#include "print/ui/PrintCommands.h"

ChartPrinter::ChartPrinter(Graf1 &graf1, PrintCommands &commands)
    : m_graf1(graf1), m_commands(commands)
{
}

bool ChartPrinter::printToday()
{
    // Returns the graph to today first, so an open saved day is not printed.
    m_graf1.backToToday();
    return m_commands.C_PrintGraf();
}

bool ChartPrinter::printReport(const PeriodReport::Result &report, const ReportSetup &setup)
{
    return m_commands.printWith(QStringLiteral("report"), [&](QPrinter &printer) {
        return ReportPage::print(printer, report, setup);
    });
}
