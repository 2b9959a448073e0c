#include "print/ui/PdfPages.h"

#include "core/OutputFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPrinter>
#include <QTemporaryFile>

namespace PdfPages {

Outcome write(const QString &file, const std::function<bool(QPrinter &)> &print)
{
    const auto cannotWrite = [&file](const QString &reason) {
        return OutputFile::cannotWrite(file, reason);
    };
    // Said before the pages are laid out, in the system's words.
    OutputFile out(file);
    if (const Outcome opened = out.open(); !opened.ok)
        return cannotWrite(opened.reason);
    // The printer writes by file name, and only into a file: the pages are
    // made in a temporary one and go to `file` as OutputFile writes it (a
    // link, a device or a named pipe at `file` stays what it is).
    QTemporaryFile pages(QDir(QDir::tempPath()).filePath(QStringLiteral("quenovars-XXXXXX.pdf")));
    if (!pages.open())
        return cannotWrite(pages.errorString());
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pages.fileName());
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setDocName(QFileInfo(file).completeBaseName());
    if (!print(printer))
        return cannotWrite(QStringLiteral("the page could not be printed into a PDF"));
    QFile made(pages.fileName());
    if (!made.open(QIODevice::ReadOnly))
        return cannotWrite(made.errorString());
    QByteArray chunk;
    while (!(chunk = made.read(qint64(256) << 10)).isEmpty()) {
        if (out.device().write(chunk) != chunk.size()) {
            const QString reason = out.device().errorString();
            out.cancel();
            return cannotWrite(reason);
        }
    }
    if (made.error() != QFileDevice::NoError) {
        out.cancel();
        return cannotWrite(made.errorString());
    }
    if (const Outcome kept = out.commit(); !kept.ok)
        return cannotWrite(kept.reason);
    return Outcome::success();
}

} // namespace PdfPages
