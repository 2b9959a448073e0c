/*
 * Decides where a print goes and how its files are named. choose tries a chosen file first, then a
 * chosen printer that the system still lists, then the default printer, and last a PDF in the
 * print folder; it records a chosen printer that has vanished. File names come from stamp, the
 * print's date and minute, and firstFree adds "-2", "-3" and so on until the name is free.
 * doneText, failedText and reason turn the chosen target into status-line texts.
 */
#include "print/PrintTarget.h"

#include "core/ClockFormats.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString Pdf = QStringLiteral(".pdf");

// "yymmdd-hhmm": the print's date and minute.
QString stamp(const QDateTime &now)
{
    // Any colon in the time is dropped, so a time of "14:05" becomes "1405" in the name.
    return ClockFormats::yymmdd(now) + QLatin1Char('-') +
           ClockFormats::hhmm(now).remove(QLatin1Char(':'));
}

// stem + suffix in `folder`, or stem-2 + suffix, -3... whichever is free first.
QString firstFree(const QDir &folder, const QString &stem, const QString &suffix)
{
    const QString first = folder.filePath(stem + suffix);
    if (!QFileInfo::exists(first))
        return first;
    // There is no upper bound: the loop ends only at a free name. With "chart.pdf" and
    // "chart-2.pdf" present, it returns "chart-3.pdf".
    for (int n = 2;; ++n) {
        const QString next = folder.filePath(stem + QLatin1Char('-') + QString::number(n) + suffix);
        if (!QFileInfo::exists(next))
            return next;
    }
}

} // namespace

PrintTarget PrintTarget::choose(const std::optional<PrinterChoice> &chosen,
                                const QStringList &printers, const QString &defaultPrinter,
                                const AppPaths &paths, const QDateTime &now)
{
    QString missing;
    // A chosen file is used as it stands; the printer list and the default printer are never
    // consulted for it.
    if (chosen && chosen->kind == PrinterChoice::Kind::File)
        return {Kind::ChosenFile, besideChosenFile(chosen->name, now), {}};
    if (chosen) {
        // An empty name counts as found. Example: "Office" is chosen, the list lacks it and the
        // default is "Lab"; the result is DefaultPrinter "Lab" with missingPrinter "Office".
        if (chosen->name.isEmpty() || printers.contains(chosen->name))
            return {Kind::ChosenPrinter, chosen->name, {}};
        missing = chosen->name;
    }
    if (!defaultPrinter.isEmpty())
        return {Kind::DefaultPrinter, defaultPrinter, missing};
    return {Kind::PdfFile, freePdfPath(paths.printFolder(), now), missing};
}

QString PrintTarget::freePdfPath(const QString &folder, const QDateTime &now)
{
    return firstFree(QDir(folder), stamp(now), Pdf);
}

QString PrintTarget::besideChosenFile(const QString &chosenFile, const QDateTime &now)
{
    const QFileInfo chosen(chosenFile);
    // The suffix is matched in any case and kept as written. "Chart.PDF" gives
    // "Chart-yymmdd-hhmm.PDF", and "a.b.pdf" gives stem "a.b". "chart.txt" keeps its whole name
    // and gives "chart.txt-yymmdd-hhmm.pdf".
    const bool pdf = chosen.suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0;
    const QString stem = pdf ? chosen.completeBaseName() : chosen.fileName();
    const QString suffix = pdf ? QLatin1Char('.') + chosen.suffix() : Pdf;
    return firstFree(chosen.dir(), stem + QLatin1Char('-') + stamp(now), suffix);
}

QString PrintTarget::pdfFileName(const QDateTime &now)
{
    return stamp(now) + Pdf;
}

QString PrintTarget::doneText(const QString &thing) const
{
    // The missing printer first, where a narrow status line still shows it.
    if (!missingPrinter.isEmpty())
        return QStringLiteral("Printer ") + missingPrinter + QStringLiteral(" not found: ") +
               thing + QLatin1Char(' ') +
               (kind == Kind::PdfFile ? QStringLiteral("saved to ")
                                      : QStringLiteral("printed on ")) +
               destination;
    if (kind == Kind::PdfFile)
        return QStringLiteral("No printer: ") + thing + QStringLiteral(" saved to ") + destination;
    // Only the first letter is raised, so "graph printed on Office" reads "Graph printed on
    // Office".
    QString capital = thing;
    if (!capital.isEmpty())
        capital[0] = capital[0].toUpper();
    return capital + QStringLiteral(" printed on ") + destination;
}

QString PrintTarget::failedText() const
{
    // The missing printer is named only when there is one, between "Print failed: " and the
    // destination.
    const QString notFound =
        missingPrinter.isEmpty()
            ? QString()
            : QStringLiteral("printer ") + missingPrinter + QStringLiteral(" not found, ");
    return QStringLiteral("Print failed: ") + notFound + destination +
           QStringLiteral(" could not be started");
}

QString PrintTarget::reason() const
{
    if (missingPrinter.isEmpty())
        return {};
    return missingPrinter +
           QStringLiteral(" is no longer one of this computer's printers; choose the printer "
                          "again in Settings / Printer");
}
