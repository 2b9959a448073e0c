/*
 * Runs the print commands. The constructor loads the kept printer choice. printWith picks a
 * PrintTarget, reuses or makes a QPrinter, renders the page, commits any PDF through PartFile and
 * reports the outcome. printerDialog lets the printer source's dialog edit a printer, and
 * keepChoice saves the result so later prints and restarts use it. m_chosen holds the dialog's
 * printer for the run, and m_printing blocks a second print while one is running.
 */
#include "print/ui/PrintCommands.h"

#include "core/Clock.h"
#include "core/MessageBoxes.h"
#include "core/SettingsFileReader.h"
#include "core/StatusReports.h"
#include "print/PartFile.h"
#include "print/PrintTarget.h"
#include "print/PrinterChoiceFile.h"
#include "print/ui/SystemPrinterSource.h"
#include "print/ui/frmAutoPrintGraf1.h"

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

std::unique_ptr<QPrinter> pdfPrinter(const QString &path)
{
    // Every PDF is made at high resolution on A4, turned landscape by setUpPage.
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(path);
    printer->setPageSize(QPageSize(QPageSize::A4));
    setUpPage(*printer);
    return printer;
}

QString choicePath(const AppPaths &paths)
{
    return paths.windowIniPath(QStringLiteral("Printer"));
}
} // namespace

PrintCommands::PrintCommands(const AppContext &context, StatusReports &reports,
                             std::function<frmAutoPrintGraf1 &()> page, QObject *parent)
    : QObject(parent), m_context(context), m_reports(reports), m_page(std::move(page)),
      m_source(std::make_unique<SystemPrinterSource>())
{
    const QString path = choicePath(context.paths);
    Outcome read;
    // When nothing usable is loaded, m_choice stays empty and prints go to the default printer;
    // the note set here tells why the file was not used.
    m_choice = PrinterChoiceFile::load(path, read);
    m_reports.setDetail(PrinterChoiceFile::StatusDetail,
                        SettingsFileReader::notUsedNote(
                            path, read, QStringLiteral("prints go to the default printer")));
}

PrintCommands::~PrintCommands() = default;

void PrintCommands::setPrinterSource(std::unique_ptr<PrinterSource> source)
{
    m_source = std::move(source);
}

std::unique_ptr<QPrinter> PrintCommands::printerFor(const PrinterChoice &choice) const
{
    if (choice.kind == PrinterChoice::Kind::File)
        return pdfPrinter(choice.name);
    // A printer from the source is turned landscape here as well, so both kinds of choice give the
    // same page.
    std::unique_ptr<QPrinter> printer = m_source->printer(choice.name);
    setUpPage(*printer);
    return printer;
}

bool PrintCommands::C_PrintGraf()
{
    return printWith(QStringLiteral("graph"),
                     [this](QPrinter &printer) { return m_page().PrintPage(printer); });
}

bool PrintCommands::printWith(const QString &thing, const std::function<bool(QPrinter &)> &render)
{
    // The page is on screen for a second while events run; a print asked for
    // in that second would print the same page into the middle of this one.
    if (m_printing) {
        m_reports.reportOutcome(QStringLiteral("Print skipped: the %1 is being printed").arg(thing),
                                false, {});
        return false;
    }
    // The rollback sets m_printing back to false on every return below.
    QScopedValueRollback<bool> printing(m_printing, true);

    const QDateTime now = m_context.clock.now();
    // The system's printer list is asked for only when a named printer must be checked; choose
    // does not consult it for a file choice or an empty name.
    const bool namedPrinter =
        m_choice && m_choice->kind == PrinterChoice::Kind::Printer && !m_choice->name.isEmpty();
    const PrintTarget target =
        PrintTarget::choose(m_choice, namedPrinter ? m_source->printerNames() : QStringList(),
                            m_source->defaultPrinterName(), m_context.paths, now);

    std::unique_ptr<QPrinter> ownPrinter;
    QPrinter *printer = nullptr;
    // A PDF takes its name only once whole: a print killed part-way leaves
    // no empty page that looks like a print.
    std::optional<PartFile> pdf;
    // Only the two file kinds write through a PartFile; real printers get no part file.
    if (target.kind == PrintTarget::Kind::ChosenFile || target.kind == PrintTarget::Kind::PdfFile)
        pdf.emplace(target.destination);
    // The chosen file's name goes back into the printer after the print, so
    // that the next one is named after it again and the dialog shows it.
    QString chosenFile;
    switch (target.kind) {
    case PrintTarget::Kind::ChosenPrinter:
    case PrintTarget::Kind::ChosenFile:
        // These kinds come only from a present m_choice. A printer already made is reused so the
        // dialog's paper settings carry over; after a restart it is made from the loaded choice.
        if (!m_chosen)
            m_chosen = printerFor(*m_choice);
        printer = m_chosen.get();
        if (target.kind == PrintTarget::Kind::ChosenFile) {
            chosenFile = printer->outputFileName();
            printer->setOutputFileName(pdf->partPath());
        }
        break;
    case PrintTarget::Kind::DefaultPrinter:
        ownPrinter = m_source->printer(target.destination);
        setUpPage(*ownPrinter);
        printer = ownPrinter.get();
        break;
    case PrintTarget::Kind::PdfFile:
        // The print folder is created first, because it may not exist yet.
        QDir().mkpath(m_context.paths.printFolder());
        ownPrinter = pdfPrinter(pdf->partPath());
        printer = ownPrinter.get();
        break;
    }
    // The job name is the exe name plus the stamp, for example "Q-yymmdd-hhmm" for an exe named
    // "Q".
    printer->setDocName(m_context.paths.exeName() + QLatin1Char('-') +
                        QFileInfo(PrintTarget::pdfFileName(now)).completeBaseName());

    bool printed = render(*printer);
    if (target.kind == PrintTarget::Kind::ChosenFile)
        printer->setOutputFileName(chosenFile);
    QString reason = target.reason();
    // The part file takes its final name only after a successful render; a failed commit turns the
    // print into a failure and its reason is added to the tooltip.
    if (printed && pdf) {
        const Outcome kept = pdf->commit();
        if (!kept.ok) {
            printed = false;
            if (!reason.isEmpty())
                reason += QLatin1Char('\n');
            reason +=
                QDir::toNativeSeparators(target.destination) + QStringLiteral(": ") + kept.reason;
        }
    }
    // A page that went elsewhere than chosen is shown as a problem: the
    // operator has a printer to choose again.
    const bool asChosen = target.missingPrinter.isEmpty();
    // A page that printed somewhere other than the chosen printer is still reported as not fully
    // successful.
    m_reports.reportOutcome(printed ? target.doneText(thing) : target.failedText(),
                            printed && asChosen, reason);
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
    // The dialog edits the printer chosen before, in this run or an earlier
    // one while the system still has it; else it starts from the default
    // printer, set for the page.
    std::unique_ptr<QPrinter> fresh;
    QPrinter *printer = m_chosen.get();
    if (!printer) {
        // A file choice always counts as present; a printer choice counts only while the source
        // still lists its name.
        const bool keptIsThere = m_choice && (m_choice->kind == PrinterChoice::Kind::File ||
                                              m_source->printerNames().contains(m_choice->name));
        if (keptIsThere) {
            fresh = printerFor(*m_choice);
        } else {
            const QString name = m_source->defaultPrinterName();
            // With no default printer the dialog starts from a bare high-resolution printer.
            fresh = name.isEmpty() ? std::make_unique<QPrinter>(QPrinter::HighResolution)
                                   : m_source->printer(name);
            setUpPage(*fresh);
        }
        printer = fresh.get();
    }
    // On cancel, `fresh` is dropped and m_chosen and the saved choice stay as they were.
    if (!m_source->choose(*printer, parent))
        return;
    // When m_chosen already existed, the dialog edited it in place, so there is nothing to move.
    if (fresh)
        m_chosen = std::move(fresh);
    keepChoice(*m_chosen);
}

void PrintCommands::keepChoice(const QPrinter &printer)
{
    // A non-empty output file name means the dialog chose printing into a file.
    m_choice = printer.outputFileName().isEmpty() ? PrinterChoice::printer(printer.printerName())
                                                  : PrinterChoice::file(printer.outputFileName());
    const QString path = choicePath(m_context.paths);
    const Outcome saved = PrinterChoiceFile::save(path, *m_choice);
    // A successful save clears any earlier note about an unusable choice file.
    if (saved.ok)
        m_reports.setDetail(PrinterChoiceFile::StatusDetail, {});
    else
        m_reports.reportOutcome(
            QStringLiteral("Printer choice not saved: a restart will forget it"), false,
            saved.reason);
}
