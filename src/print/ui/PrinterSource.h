#pragma once

#include <QString>
#include <QStringList>
#include <memory>

class QPrinter;
class QWidget;

// The printers the machine offers. Production asks the system; tests hand in
// printers that write PDF files.
class PrinterSource
{
public:
    virtual ~PrinterSource() = default;

    // The system's default printer, empty when the machine has none.
    virtual QString defaultPrinterName() const = 0;
    // Every printer the machine has now, by name.
    virtual QStringList printerNames() const = 0;
    // A printer that prints on the named printer.
    virtual std::unique_ptr<QPrinter> printer(const QString &name) const = 0;
    // The printer dialog: sets `printer` up as the operator chooses; false
    // when it was cancelled, leaving `printer` as it was.
    virtual bool choose(QPrinter &printer, QWidget *parent) = 0;
};
