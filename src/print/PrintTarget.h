#pragma once

#include "core/AppPaths.h"

#include <QDateTime>
#include <QString>
#include <optional>

// Where a print goes: the printer chosen in the "Printer" dialog, else the
// system's default printer, else, when the machine has no printer at all, a
// PDF file in the print folder named by the date and time of the print.
struct PrintTarget
{
    enum class Kind
    {
        ChosenPrinter,
        DefaultPrinter,
        PdfFile
    };

    Kind kind = Kind::PdfFile;
    // The printer's name (or the file the printer dialog chose to print
    // into), or the PDF file's path.
    QString destination;

    // `chosenPrinter` describes the printer set up in the printer dialog, if
    // the operator chose one; `defaultPrinter` is empty when there is none.
    static PrintTarget choose(const std::optional<QString> &chosenPrinter,
                              const QString &defaultPrinter, const AppPaths &paths,
                              const QDateTime &now);

    // "yymmdd-hhmm.pdf".
    static QString pdfFileName(const QDateTime &now);

    // The PDF file's path in `folder`: "yymmdd-hhmm.pdf", or, when a print of
    // the same minute is already there, "yymmdd-hhmm-2.pdf", "-3" and so on,
    // so no earlier page is overwritten.
    static QString freePdfPath(const QString &folder, const QDateTime &now);

    // The status line's texts once the page went out, or failed to.
    QString doneText() const;
    QString failedText() const;
};
