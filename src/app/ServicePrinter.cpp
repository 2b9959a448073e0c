/*
 * Prints the service's chart and reports on a page that never appears on a screen. The constructor
 * builds that page and a PrintCommands that reaches it through a lambda. printToday loads today's
 * day file and fills the page with the table, file line, legend, unit, alarm marks and alarm list,
 * then prints through C_PrintGraf. printReport hands a printer to ReportPage through printWith.
 */
#include "app/ServicePrinter.h"

#include "alarm/AlarmMonitor.h"
#include "app/AlarmMarks.h"
#include "core/Clock.h"
#include "core/DayFile.h"
#include "graph/CAutoData4P.h"
#include "history/ui/ReportPage.h"
#include "print/ui/PrintCommands.h"
#include "print/ui/frmAutoPrintGraf1.h"
#include "station/Station.h"

ServicePrinter::ServicePrinter(const AppContext &context, Station &station)
    : m_context(context), m_station(station), m_page(std::make_unique<frmAutoPrintGraf1>(context))
{
    // Never on a screen: laid out and printed only.
    m_page->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    m_page->setAttribute(Qt::WA_DontShowOnScreen);
    // The lambda captures this. m_commands is declared after m_page, so it is destroyed first and
    // never outlives the page it reaches.
    m_commands = std::make_unique<PrintCommands>(
        context, station.statusLine(), [this]() -> frmAutoPrintGraf1 & { return *m_page; });
}

// Defaulted here, where PrintCommands and frmAutoPrintGraf1 are complete types, as the unique_ptr
// members need.
ServicePrinter::~ServicePrinter() = default;

bool ServicePrinter::printToday()
{
    // The clock is read once, so the day of the file and the "now" for the alarm marks always
    // agree.
    const QDateTime now = m_context.clock.now();
    const QDate today = now.date();
    const QString path = DayFile::path(m_context.paths.logFolder(), today);
    // A day with no reading yet prints its empty chart, as the window would.
    const CAutoData4P::Result loaded = CAutoData4P().GetGraf1(path, GrafData());
    const std::vector<AlarmEvent> alarms = m_station.alarms().dayEvents(today);
    m_page->setTable(loaded.table, loaded.table.slotCount());
    m_page->setFileLine(path);
    m_page->setLegend(m_station.settings().LegendaGraf[1]);
    m_page->setUnit(m_station.chart().unit);
    m_page->setMarks(AlarmMarks::of(m_station.alarms().settings(), alarms, today, now));
    m_page->setAlarmList(AlarmMarks::printed(alarms));
    return m_commands->C_PrintGraf();
}

bool ServicePrinter::printReport(const PeriodReport::Result &report, const ReportSetup &setup)
{
    return m_commands->printWith(QStringLiteral("report"), [&](QPrinter &printer) {
        return ReportPage::print(printer, report, setup);
    });
}
