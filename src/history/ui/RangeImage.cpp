/*
 * Draws the range chart for output outside the window: to a printer, or into a PNG, SVG or PDF
 * file. Every path goes through paintChart, which works the columns out on the calling thread for
 * the width of its area and draws them with RangePainter. PNG and SVG use the screen style at the
 * given size. Printing and PDF lay out a fixed 1400 x 950 page in the paper style, under a
 * heading, and scale it onto the page. save() chooses among them by the file's name.
 */
#include "history/ui/RangeImage.h"

#include "core/OutputFile.h"
#include "history/ui/RangePainter.h"
#include "print/ui/ChartImage.h"
#include "print/ui/PdfPages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QSvgGenerator>

namespace RangeImage {

namespace {

QString daysText(const QDate &from, const QDate &to)
{
    return from.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(" – ") +
           to.toString(QStringLiteral("dd.MM.yyyy"));
}

void paintChart(QPainter &painter, const QRect &area, const RangeLines::Days &days,
                const QDate &from, const QDate &to, const RangePainter::Style &style,
                const Page &page)
{
    // The columns are fitted to `area`, not taken from the window, and the days are read here, on
    // the caller's thread.
    const RangeLines::Result range =
        RangeLines::make(days, from, to, RangePainter::columnsFor(area));
    RangePainter::paint(painter, area, range, style, page.marks, page.unit);
}

Outcome saveScreen(const RangeLines::Days &days, const QDate &from, const QDate &to,
                   const QString &file, QSize size, const Page &page, ChartImage::Format format)
{
    // The file is opened before anything is drawn; an early return skips commit().
    OutputFile out(file);
    if (const Outcome opened = out.open(); !opened.ok)
        return OutputFile::cannotWrite(file, opened.reason);
    const QRect area(QPoint(0, 0), size);
    if (format == ChartImage::Format::Png) {
        QImage image(size, QImage::Format_RGB32);
        // A null image means there was no memory for `size`, and that is reported with the size.
        if (image.isNull())
            return OutputFile::cannotWrite(file, ChartImage::noMemoryFor(size));
        {
            QPainter painter(&image);
            paintChart(painter, area, days, from, to, RangePainter::screenStyle(), page);
        }
        if (const Outcome written = ChartImage::writePng(image, out); !written.ok)
            return OutputFile::cannotWrite(file, written.reason);
    } else {
        QSvgGenerator svg;
        svg.setOutputDevice(&out.device());
        svg.setSize(size);
        // The view box equals the area, so the drawing's coordinates are pixels of `size`.
        svg.setViewBox(area);
        svg.setTitle(daysText(from, to));
        svg.setDescription(QStringLiteral("Range drawn by quenovars"));
        // This painter ends at the close of the block, which finishes the SVG before commit().
        QPainter painter(&svg);
        paintChart(painter, area, days, from, to, RangePainter::screenStyle(), page);
    }
    if (const Outcome written = out.commit(); !written.ok)
        return OutputFile::cannotWrite(file, written.reason);
    return Outcome::success();
}

} // namespace

bool print(QPrinter &printer, const RangeLines::Days &days, const QDate &from, const QDate &to,
           const Page &page)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // Laid out at screen size, then scaled onto the page, so that text and
    // lines keep the proportions they have on screen.
    const QRect pageRect = printer.pageLayout().paintRectPixels(printer.resolution());
    const QSize layout(1400, 950);
    // The scale keeps the layout's proportions: a paint rectangle of 4800 x 6600 gives min(3.43,
    // 6.95) = 3.43, so the width fills the page.
    const double scale = std::min(pageRect.width() / double(layout.width()),
                                  pageRect.height() / double(layout.height()));
    painter.scale(scale, scale);
    QFont heading = painter.font();
    heading.setPixelSize(15);
    heading.setBold(true);
    painter.setFont(heading);
    painter.setPen(Qt::black);
    // page.printed, when valid, fixes the printed time; otherwise the current time is used.
    const QString printedAt = (page.printed.isValid() ? page.printed : QDateTime::currentDateTime())
                                  .toString(QStringLiteral("dd.MM.yyyy HH:mm"));
    painter.drawText(
        QRect(0, 0, layout.width(), 40), Qt::AlignLeft | Qt::AlignVCenter,
        QStringLiteral("Quenovar range %1      Printed: %2").arg(daysText(from, to), printedAt));
    // The chart fills the layout under the 40-pixel heading, with a 10-pixel gap.
    paintChart(painter, QRect(0, 50, layout.width(), layout.height() - 50), days, from, to,
               RangePainter::paperStyle(), page);
    // The result of end() tells whether the printing went through; a failed begin() returns false
    // with nothing drawn.
    return painter.end();
}

Outcome save(const RangeLines::Days &days, const QDate &from, const QDate &to, const QString &file,
             QSize size, const Page &page)
{
    const std::optional<ChartImage::Format> format = ChartImage::formatOf(file);
    if (!format)
        return Outcome::failure(QStringLiteral("%1: an image is saved as .png, .svg or .pdf")
                                    .arg(QDir::toNativeSeparators(file)));
    // An invalid or empty size, such as 0 wide, falls back to defaultSize().
    if (!size.isValid() || size.isEmpty())
        size = defaultSize();
    // `size` has no part in a PDF: print() lays out its own fixed page on the printer that
    // PdfPages::write gives it.
    if (*format == ChartImage::Format::Pdf)
        return PdfPages::write(
            file, [&](QPrinter &printer) { return print(printer, days, from, to, page); });
    return saveScreen(days, from, to, file, size, page, *format);
}

} // namespace RangeImage
