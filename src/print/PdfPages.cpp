/*
 * Prints pages into a PDF through a PartFile: the part is opened first, the printer is set to
 * write an A4 landscape PDF to the part's path, and commit then gives the part the file's name.
 */
#include "print/PdfPages.h"

#include "print/PartFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPrinter>

namespace PdfPages {

Outcome write(const QString &file, const std::function<bool(QPrinter &)> &print)
{
    const auto cannotWrite = [&file](const QString &reason) {
        return Outcome::failure(
            QStringLiteral("cannot write %1: %2").arg(QDir::toNativeSeparators(file), reason));
    };
    PartFile printed(file);
    // Said before the pages are laid out, in the system's words.
    {
        QFile part(printed.partPath());
        if (!part.open(QIODevice::WriteOnly))
            return cannotWrite(part.errorString());
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(printed.partPath());
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setDocName(QFileInfo(file).completeBaseName());
    // On any early return the PartFile's destructor removes the part, so the file's name keeps
    // what it had.
    if (!print(printer))
        return cannotWrite(QStringLiteral("the page could not be printed into a PDF"));
    const Outcome kept = printed.commit();
    if (!kept.ok)
        return cannotWrite(kept.reason);
    return Outcome::success();
}

} // namespace PdfPages
