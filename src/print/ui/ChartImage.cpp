#include "print/ui/ChartImage.h"

#include "core/AppContext.h"
#include "core/Clock.h"
#include "core/MessageBoxes.h"
#include "core/OutputFile.h"
#include "core/Waiter.h"
#include "graph/ui/GrafChart.h"
#include "print/ui/PdfPages.h"
#include "print/ui/frmAutoPrintGraf1.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QScreen>
#include <QSvgGenerator>

namespace {
// The page's heading shows the time the image is saved for.
class FixedClock final : public Clock
{
public:
    explicit FixedClock(QDateTime when) : m_when(std::move(when)) {}
    QDateTime now() const override { return m_when; }

private:
    QDateTime m_when;
};

// Lets the layouts that showing a window starts run to their end: the
// posted layout requests, and what the chart does once it knows its size.
void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
}

// A printed page is shown for a second so that the operator sees what
// prints; a page that is only saved is never on the screen, and needs only
// its layout done.
class LayoutWaiter final : public Waiter
{
public:
    void wait(std::chrono::milliseconds) override { settle(); }
};

// The page asks nothing; were it to, the answer would be the default one.
class DefaultAnswers final : public MessageBoxes
{
public:
    Answer show(const Request &request) override { return request.defaultAnswer; }
};

QString shown(const QString &file)
{
    return QDir::toNativeSeparators(file);
}

// The chart as the graph window shows it: the screen style on the window's
// black, at `size`. The window is laid out but never put on the screen.
void paintScreen(const GrafData &table, QSize size, QPaintDevice &device,
                 const ChartImage::Page &page)
{
    QWidget window;
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.setAutoFillBackground(true);
    QPalette black = window.palette();
    black.setColor(QPalette::Window, Qt::black);
    window.setPalette(black);
    auto *chart = new GrafChart(GrafChart::screenStyle(), &window);
    chart->setData(table);
    chart->setUnit(page.unit);
    chart->setMarks(page.marks);
    window.resize(size);
    chart->setGeometry(QRect(QPoint(0, 0), size));
    window.show();
    settle();

    QPainter painter(&device);
    painter.fillRect(QRect(QPoint(0, 0), size), Qt::black);
    window.render(&painter);
}

Outcome savePng(const GrafData &table, const QString &file, QSize size,
                const ChartImage::Page &page)
{
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull())
        return OutputFile::cannotWrite(file, ChartImage::noMemoryFor(size));
    image.fill(Qt::black);
    paintScreen(table, size, image, page);
    OutputFile out(file);
    if (const Outcome opened = out.open(); !opened.ok)
        return OutputFile::cannotWrite(file, opened.reason);
    if (const Outcome written = ChartImage::writePng(image, out); !written.ok)
        return OutputFile::cannotWrite(file, written.reason);
    if (const Outcome written = out.commit(); !written.ok)
        return OutputFile::cannotWrite(file, written.reason);
    return Outcome::success();
}

} // namespace

QString ChartImage::noMemoryFor(QSize size)
{
    return QStringLiteral("no memory for an image of %1x%2 pixels")
        .arg(size.width())
        .arg(size.height());
}

bool ChartImage::writePng(const QImage &image, QIODevice &out)
{
    // Qt's PNG quality 80 is zlib's quickest level (1); Qt's default packs
    // harder, in twice the time.
    return image.save(&out, "PNG", 80);
}

Outcome ChartImage::writePng(const QImage &image, OutputFile &out)
{
    if (writePng(image, out.device()))
        return Outcome::success();
    const QString reason = out.device().error() != QFileDevice::NoError
                               ? out.device().errorString()
                               : QStringLiteral("the PNG could not be made");
    out.cancel();
    return Outcome::failure(reason);
}

namespace {

Outcome saveSvg(const GrafData &table, const QString &file, QSize size,
                const ChartImage::Page &page)
{
    OutputFile out(file);
    if (const Outcome opened = out.open(); !opened.ok)
        return OutputFile::cannotWrite(file, opened.reason);
    {
        QSvgGenerator svg;
        svg.setOutputDevice(&out.device());
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(0, 0), size));
        svg.setTitle(QFileInfo(file).completeBaseName());
        svg.setDescription(QStringLiteral("Chart drawn by quenovars"));
        // Texts are sized as on the screen the chart is laid out for.
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            svg.setResolution(qRound(screen->logicalDotsPerInchY()));
        paintScreen(table, size, svg, page);
    } // the generator writes the file's end when its painter is done
    if (const Outcome written = out.commit(); !written.ok)
        return OutputFile::cannotWrite(file, written.reason);
    return Outcome::success();
}

Outcome savePdf(const GrafData &table, const QString &file, const ChartImage::Page &page)
{
    FixedClock clock(page.printed.isValid() ? page.printed : QDateTime::currentDateTime());
    LayoutWaiter waiter;
    DefaultAnswers answers;
    const AppContext context{AppPaths(), clock, waiter, answers};
    frmAutoPrintGraf1 sheet(context);
    // Never on the screen, so a plain window rather than a tool window that
    // showing would raise above the others.
    sheet.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    sheet.setAttribute(Qt::WA_DontShowOnScreen);
    sheet.setTable(table, table.slotCount());
    sheet.setFileLine(page.file);
    sheet.setLegend(page.legend);
    sheet.setUnit(page.unit);
    sheet.setMarks(page.marks);
    sheet.setAlarmList(page.alarms);
    return PdfPages::write(file, [&sheet](QPrinter &printer) { return sheet.PrintPage(printer); });
}
} // namespace

std::optional<ChartImage::Format> ChartImage::formatOf(const QString &file)
{
    const QString suffix = QFileInfo(file).suffix().toLower();
    if (suffix == QLatin1String("png"))
        return Format::Png;
    if (suffix == QLatin1String("svg"))
        return Format::Svg;
    if (suffix == QLatin1String("pdf"))
        return Format::Pdf;
    return std::nullopt;
}

Outcome ChartImage::save(const GrafData &table, const QString &file, QSize size, const Page &page)
{
    const std::optional<Format> format = formatOf(file);
    if (!format)
        return Outcome::failure(
            QStringLiteral("%1: an image is saved as .png, .svg or .pdf").arg(shown(file)));
    if (!size.isValid() || size.isEmpty())
        size = defaultSize();
    switch (*format) {
    case Format::Png:
        return savePng(table, file, size, page);
    case Format::Svg:
        return saveSvg(table, file, size, page);
    case Format::Pdf:
        return savePdf(table, file, page);
    }
    return Outcome::failure(QStringLiteral("%1: unknown image format").arg(shown(file)));
}
