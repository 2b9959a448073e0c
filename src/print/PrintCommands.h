#pragma once

#include "core/AppContext.h"

#include <QObject>
#include <functional>
#include <memory>

class PrinterSource;
class QPrinter;
class QWidget;
class StatusReports;
class frmAutoPrintGraf1;

// The print commands: printing the page (for the menu after its question and
// for the daily auto-print) and the printer dialog, whose choice the
// following prints use. Every outcome is reported on the status line; none
// ends the program.
class PrintCommands : public QObject
{
    Q_OBJECT
public:
    // `page` gives the print page, creating it if needed. Outcomes go to
    // `reports`, which outlives the commands.
    PrintCommands(const AppContext &context, StatusReports &reports,
                  std::function<frmAutoPrintGraf1 &()> page, QObject *parent = nullptr);
    ~PrintCommands() override;

    void setPrinterSource(std::unique_ptr<PrinterSource> source);

    // C_PrintGraf: prints the page on the chosen printer, else on the
    // default printer, else into a PDF file. Returns whether it went out.
    bool C_PrintGraf();

    // Menu "Graph" / "Print Graph": asks first.
    void manualPrint();

    // Menu "Settings" / "Printer". Cancel changes nothing.
    void printerDialog(QWidget *parent);
    // The printer set up in the dialog, if any.
    QPrinter *chosenPrinter() const { return m_chosen.get(); }

private:
    const AppContext &m_context;
    StatusReports &m_reports;
    std::function<frmAutoPrintGraf1 &()> m_page;
    std::unique_ptr<PrinterSource> m_source;
    std::unique_ptr<QPrinter> m_chosen;
    bool m_printing = false;
};
