#pragma once

#include "core/AppPaths.h"
#include "print/PrinterChoice.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

// Where a print goes: the printer chosen in the "Printer" dialog, or a file
// of its own beside the file chosen there; else the system's default printer;
// else, when the machine has no printer at all, a PDF file in the print
// folder. Files are named by the date and time of the print and never
// replace an earlier one.
struct PrintTarget
{
    enum class Kind
    {
        ChosenPrinter,
        ChosenFile,
        DefaultPrinter,
        PdfFile
    };

    Kind kind = Kind::PdfFile;
    // The printer's name, or the path of the file the page goes into.
    QString destination;
    // The chosen printer when the system no longer has it and the print goes
    // elsewhere; empty otherwise.
    QString missingPrinter;

    // `chosen` is what the printer dialog chose, if anything; `printers` the
    // system's printers now, `defaultPrinter` empty when there is none. A
    // chosen printer without a name is taken as the dialog set it up.
    static PrintTarget choose(const std::optional<PrinterChoice> &chosen,
                              const QStringList &printers, const QString &defaultPrinter,
                              const AppPaths &paths, const QDateTime &now);

    // "yymmdd-hhmm.pdf".
    static QString pdfFileName(const QDateTime &now);

    // The PDF file's path in `folder`: "yymmdd-hhmm.pdf", or, when a print of
    // the same minute is already there, "yymmdd-hhmm-2.pdf", "-3" and so on,
    // so no earlier page is overwritten.
    static QString freePdfPath(const QString &folder, const QDateTime &now);

    // A print's own file beside the chosen one: "chart.pdf" gives
    // "chart-yymmdd-hhmm.pdf", then "-2" and so on as freePdfPath(). The
    // chosen file itself is never written; a chosen name without ".pdf" keeps
    // its whole name and gets ".pdf" after the date and time.
    static QString besideChosenFile(const QString &chosenFile, const QDateTime &now);

    // The status line's texts once the page went out, or failed to; `thing`
    // is what was printed, in lower case.
    QString doneText(const QString &thing = QStringLiteral("graph")) const;
    QString failedText() const;
    // Why the page went elsewhere than chosen, for the status line's tooltip;
    // empty when it did not.
    QString reason() const;
};
