/*
 * Prints the graph page for the print commands: C_PrintGraf lets PrintTarget pick the printer
 * chosen in the dialog, the source's default printer or a PDF file in the print folder, then has
 * the page print itself onto it. printerDialog keeps the printer the operator set up in m_chosen
 * for later prints, and manualPrint asks before printing.
 */
#include "print/PrintCommands.h"

#include "core/Clock.h"
#include "core/MessageBoxes.h"
#include "core/StatusReports.h"
#include "print/PrintTarget.h"
#include "print/SystemPrinterSource.h"
#include "print/frmAutoPrintGraf1.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QScopedValueRollback>

namespace {
// The page is wider than high.
void setUpPage(QPrinter &printer)
{
    printer.setPageOrientation(QPageLayout::Landscape);
}

QString describe(const QPrinter &printer)
{
    // A chosen printer that writes to a file is named by that file, otherwise by its printer name.
    return printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName();
}
} // namespace

PrintCommands::PrintCommands(const AppContext &context, StatusReports &reports,
                             std::function<frmAutoPrintGraf1 &()> page, QObject *parent)
    : QObject(parent), m_context(context), m_reports(reports), m_page(std::move(page)),
      m_source(std::make_unique<SystemPrinterSource>())
{
}

PrintCommands::~PrintCommands() = default;

void PrintCommands::setPrinterSource(std::unique_ptr<PrinterSource> source)
{
    m_source = std::move(source);
}

bool PrintCommands::C_PrintGraf()
{
    // The page is on screen for a second while events run; a print asked for
    // in that second would print the same page into the middle of this one.
    if (m_printing) {
        m_reports.reportOutcome(QStringLiteral("Print skipped: the graph is being printed"), false,
                                {});
        return false;
    }
    // The rollback puts false back on every return, including the failed ones.
    QScopedValueRollback<bool> printing(m_printing, true);

    const QDateTime now = m_context.clock.now();
    // Without a printer chosen in the dialog, std::nullopt goes in, and the target comes from the
    // default printer's name, the paths and the time.
    const PrintTarget target =
        PrintTarget::choose(m_chosen ? std::optional<QString>(describe(*m_chosen)) : std::nullopt,
                            m_source->defaultPrinterName(), m_context.paths, now);

    std::unique_ptr<QPrinter> ownPrinter;
    QPrinter *printer = m_chosen.get();
    switch (target.kind) {
    case PrintTarget::Kind::ChosenPrinter:
        break;
    case PrintTarget::Kind::DefaultPrinter:
        ownPrinter = m_source->printer(target.destination);
        setUpPage(*ownPrinter);
        printer = ownPrinter.get();
        break;
    case PrintTarget::Kind::PdfFile:
        // The print folder is made first so that the PDF's path under it can be written.
        QDir().mkpath(m_context.paths.printFolder());
        ownPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
        ownPrinter->setOutputFormat(QPrinter::PdfFormat);
        ownPrinter->setOutputFileName(target.destination);
        ownPrinter->setPageSize(QPageSize(QPageSize::A4));
        setUpPage(*ownPrinter);
        printer = ownPrinter.get();
        break;
    }
    // Each kind of target gets the same document name: the program's name and the base of this
    // time's PDF file name.
    printer->setDocName(m_context.paths.exeName() + QLatin1Char('-') +
                        QFileInfo(PrintTarget::pdfFileName(now)).completeBaseName());

    const bool printed = m_page().PrintPage(*printer);
    m_reports.reportOutcome(printed ? target.doneText() : target.failedText(), printed, {});
    return printed;
}

void PrintCommands::manualPrint()
{
    MessageBoxes::Request question;
    question.text = QStringLiteral("Do you want to print the Graph on the screen now?");
    question.title = QStringLiteral("Quenovar MsgBox:");
    question.icon = MessageBoxes::Icon::Question;
    question.buttons = MessageBoxes::Buttons::YesNo;
    question.defaultAnswer = MessageBoxes::Answer::No;
    if (m_context.messageBoxes.show(question) == MessageBoxes::Answer::Yes)
        C_PrintGraf();
}

void PrintCommands::printerDialog(QWidget *parent)
{
    // The dialog edits the printer chosen before; the first time it starts
    // from the default printer, set for the page.
    std::unique_ptr<QPrinter> fresh;
    QPrinter *printer = m_chosen.get();
    // No printer chosen yet: a fresh one for the default printer's name, or a plain
    // high-resolution one when there is no default.
    if (!printer) {
        const QString name = m_source->defaultPrinterName();
        fresh = name.isEmpty() ? std::make_unique<QPrinter>(QPrinter::HighResolution)
                               : m_source->printer(name);
        setUpPage(*fresh);
        printer = fresh.get();
    }
    if (!m_source->choose(*printer, parent))
        return;
    // Only an accepted dialog keeps the fresh printer; a cancelled first dialog leaves nothing
    // chosen, and a printer chosen before is edited in place.
    if (fresh)
        m_chosen = std::move(fresh);
}
