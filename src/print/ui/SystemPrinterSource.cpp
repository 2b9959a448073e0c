/*
 * Answers PrinterSource from Qt's printer support. Names come from QPrinterInfo, printers are
 * built for a named printer at high resolution, and choosing runs a modal QPrintDialog on the
 * caller's printer.
 */
#include "print/ui/SystemPrinterSource.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

QString SystemPrinterSource::defaultPrinterName() const
{
    return QPrinterInfo::defaultPrinter().printerName();
}

QStringList SystemPrinterSource::printerNames() const
{
    return QPrinterInfo::availablePrinterNames();
}

std::unique_ptr<QPrinter> SystemPrinterSource::printer(const QString &name) const
{
    // HighResolution sets the printer's own resolution rather than the screen's.
    return std::make_unique<QPrinter>(QPrinterInfo::printerInfo(name), QPrinter::HighResolution);
}

bool SystemPrinterSource::choose(QPrinter &printer, QWidget *parent)
{
    QPrintDialog dialog(&printer, parent);
    // One page, always the whole graph: no page range or copies to choose.
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintCollateCopies, false);
    // exec blocks until the dialog closes; only Accepted counts as a choice.
    return dialog.exec() == QDialog::Accepted;
}
