#pragma once

#include "core/AppContext.h"
#include "print/PrinterChoice.h"

#include <QObject>
#include <functional>
#include <memory>
#include <optional>

class PrinterSource;
class QPrinter;
class QWidget;
class StatusReports;
class frmAutoPrintGraf1;

// The print commands: printing the page (for the menu after its question and
// for the daily auto-print) and the printer dialog, whose choice the
// following prints use, after a restart too: the printer or file chosen is
// kept in its own file (PrinterChoiceFile), read when the commands are made.
// Every outcome is reported on the status line; none ends the program.
class PrintCommands : public QObject
{
    Q_OBJECT
public:
    // `page` gives the print page, creating it if needed. Outcomes go to
    // `reports`, which outlives the commands. The choice the printer dialog
    // left in the program folder is taken up here.
    PrintCommands(const AppContext &context, StatusReports &reports,
                  std::function<frmAutoPrintGraf1 &()> page, QObject *parent = nullptr);
    ~PrintCommands() override;

    void setPrinterSource(std::unique_ptr<PrinterSource> source);

    // C_PrintGraf: prints the page on the chosen printer or into a new file
    // beside the chosen one, else on the default printer, else into a PDF
    // file. A chosen printer the system no longer has is passed over, and the
    // status line says so. Returns whether the page went out.
    bool C_PrintGraf();
    // Prints what `render` draws onto the printer (one or more landscape
    // pages) as C_PrintGraf prints the graph: to the same place, with the
    // same outcomes on the status line, which name it `thing` ("report").
    bool printWith(const QString &thing, const std::function<bool(QPrinter &)> &render);

    // Menu "Graph" / "Print Graph": asks first.
    void manualPrint();

    // Menu "Settings" / "Printer". Cancel changes nothing; OK keeps the
    // choice for the following prints and in its file.
    void printerDialog(QWidget *parent);
    // The printer set up for the choice, by the dialog or for the first print
    // on the kept choice; none before.
    QPrinter *chosenPrinter() const { return m_chosen.get(); }

private:
    // A printer set up for the choice as the dialog would leave it.
    std::unique_ptr<QPrinter> printerFor(const PrinterChoice &choice) const;
    void keepChoice(const QPrinter &printer);

    const AppContext &m_context;
    StatusReports &m_reports;
    std::function<frmAutoPrintGraf1 &()> m_page;
    std::unique_ptr<PrinterSource> m_source;
    std::optional<PrinterChoice> m_choice;
    // Set up for m_choice: by the dialog in this run, else when first needed.
    std::unique_ptr<QPrinter> m_chosen;
    bool m_printing = false;
};
