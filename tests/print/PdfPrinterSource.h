#pragma once

#include "print/ui/PrinterSource.h"

#include <QDir>
#include <QPrinter>
#include <functional>

// Printers that write PDF files into a folder: one file per print, named by
// the printer's name and a running number. The machine has the default
// printer and `others`; an empty default with no others means it has no
// printer at all.
class PdfPrinterSource final : public PrinterSource
{
public:
    PdfPrinterSource(QString folder, QString defaultPrinter, QStringList others = {})
        : m_folder(std::move(folder)), m_default(std::move(defaultPrinter)),
          m_others(std::move(others))
    {
    }

    QString defaultPrinterName() const override { return m_default; }

    QStringList printerNames() const override
    {
        return m_default.isEmpty() ? m_others : QStringList{m_default} + m_others;
    }

    std::unique_ptr<QPrinter> printer(const QString &name) const override
    {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setPageSize(QPageSize(QPageSize::A4));
        ++m_made;
        printer->setOutputFileName(pathOf(name, m_made));
        return printer;
    }

    // The printer dialog: the test decides what the operator does.
    bool choose(QPrinter &printer, QWidget *) override
    {
        ++m_dialogs;
        m_lastChosen = &printer;
        return m_operator ? m_operator(printer) : false;
    }

    void setOperator(std::function<bool(QPrinter &)> op) { m_operator = std::move(op); }

    QString pathOf(const QString &name, int number) const
    {
        return QDir(m_folder).filePath(name + QStringLiteral("-%1.pdf").arg(number));
    }
    int made() const { return m_made; }
    int dialogs() const { return m_dialogs; }
    QPrinter *lastChosen() const { return m_lastChosen; }

private:
    QString m_folder;
    QString m_default;
    QStringList m_others;
    std::function<bool(QPrinter &)> m_operator;
    mutable int m_made = 0;
    int m_dialogs = 0;
    QPrinter *m_lastChosen = nullptr;
};
