#include "PrintTarget.h"

#include "ClockFormats.h"

#include <QDir>

PrintTarget PrintTarget::choose(const std::optional<QString> &chosenPrinter,
                                const QString &defaultPrinter, const AppPaths &paths,
                                const QDateTime &now)
{
    if (chosenPrinter)
        return {Kind::ChosenPrinter, *chosenPrinter};
    if (!defaultPrinter.isEmpty())
        return {Kind::DefaultPrinter, defaultPrinter};
    return {Kind::PdfFile, QDir(paths.printFolder()).filePath(pdfFileName(now))};
}

QString PrintTarget::pdfFileName(const QDateTime &now)
{
    return ClockFormats::yymmdd(now) + QLatin1Char('-') +
           ClockFormats::hhmm(now).remove(QLatin1Char(':')) + QStringLiteral(".pdf");
}

QString PrintTarget::doneText() const
{
    if (kind == Kind::PdfFile)
        return QStringLiteral("No printer: graph saved to ") + destination;
    return QStringLiteral("Graph printed on ") + destination;
}

QString PrintTarget::failedText() const
{
    return QStringLiteral("Print failed: ") + destination + QStringLiteral(" could not be started");
}
