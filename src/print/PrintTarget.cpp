#include "print/PrintTarget.h"

#include "core/ClockFormats.h"

#include <QDir>
#include <QFileInfo>

PrintTarget PrintTarget::choose(const std::optional<QString> &chosenPrinter,
                                const QString &defaultPrinter, const AppPaths &paths,
                                const QDateTime &now)
{
    if (chosenPrinter)
        return {Kind::ChosenPrinter, *chosenPrinter};
    if (!defaultPrinter.isEmpty())
        return {Kind::DefaultPrinter, defaultPrinter};
    return {Kind::PdfFile, freePdfPath(paths.printFolder(), now)};
}

QString PrintTarget::freePdfPath(const QString &folder, const QDateTime &now)
{
    const QDir dir(folder);
    const QString first = dir.filePath(pdfFileName(now));
    if (!QFileInfo::exists(first))
        return first;
    const QString stem = QFileInfo(pdfFileName(now)).completeBaseName();
    for (int n = 2;; ++n) {
        const QString next =
            dir.filePath(stem + QLatin1Char('-') + QString::number(n) + QStringLiteral(".pdf"));
        if (!QFileInfo::exists(next))
            return next;
    }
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
