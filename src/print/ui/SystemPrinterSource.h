/*
 * The production PrinterSource; its four overrides use Qt's printer classes and dialog.
 */
#pragma once

#include "print/ui/PrinterSource.h"

// The machine's printers and its printer dialog.
class SystemPrinterSource final : public PrinterSource
{
public:
    QString defaultPrinterName() const override;
    QStringList printerNames() const override;
    std::unique_ptr<QPrinter> printer(const QString &name) const override;
    bool choose(QPrinter &printer, QWidget *parent) override;
};
