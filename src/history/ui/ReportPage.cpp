#include "history/ui/ReportPage.h"

#include "history/ReportSetup.h"
#include "history/ReportText.h"
#include "print/ui/PdfPages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

#include <algorithm>

namespace ReportPage {

namespace {

// Laid out on a sheet of this size, then scaled onto the printable area, as
// the range chart's page is: text keeps its proportions at any resolution.
constexpr int SheetWidth = 1400;
constexpr int SheetHeight = 950;
constexpr int LineHeight = 19;

// Writes lines down the sheet and goes on to a new page at its foot.
class Sheet
{
public:
    Sheet(QPrinter &printer, QPainter &painter) : m_printer(printer), m_painter(painter)
    {
        const QRect area = printer.pageLayout().paintRectPixels(printer.resolution());
        m_scale = std::min(area.width() / double(SheetWidth), area.height() / double(SheetHeight));
        startPage();
    }

    bool ok() const { return m_ok; }

    void setFont(int pixels, bool bold)
    {
        QFont font = m_painter.font();
        font.setPixelSize(pixels);
        font.setBold(bold);
        m_painter.setFont(font);
    }

    // One line of text; `columns` gives each cell's left edge.
    void line(const QStringList &cells, const QList<int> &columns = {0})
    {
        room(LineHeight);
        for (int i = 0; i < cells.size() && i < columns.size(); ++i) {
            const int left = columns[i];
            const int right = i + 1 < columns.size() ? columns[i + 1] - 8 : SheetWidth;
            m_painter.drawText(
                QRect(left, m_y, right - left, LineHeight),
                Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                m_painter.fontMetrics().elidedText(cells[i], Qt::ElideRight, right - left));
        }
        m_y += LineHeight;
    }

    // A text too long for one line, broken after its commas (else at its
    // spaces) onto lines as wide as the sheet, each after the first
    // indented by `indent`: a list is never cut.
    void paragraph(const QString &text, int indent)
    {
        const QFontMetrics metrics = m_painter.fontMetrics();
        const QStringList words = text.split(QLatin1Char(' '));
        QString current;
        int left = 0;
        const auto flush = [&] {
            if (left == 0)
                line({current});
            else
                line({QString(), current}, {0, left});
            current.clear();
            left = indent;
        };
        for (const QString &word : words) {
            const QString joined = current.isEmpty() ? word : current + QLatin1Char(' ') + word;
            if (!current.isEmpty() && metrics.horizontalAdvance(joined) > SheetWidth - left)
                flush();
            current = current.isEmpty() ? word : current + QLatin1Char(' ') + word;
        }
        if (!current.isEmpty())
            flush();
    }

    void rule()
    {
        room(8);
        m_painter.drawLine(0, m_y + 3, SheetWidth, m_y + 3);
        m_y += 8;
    }

    void space(int pixels) { m_y += pixels; }

    // Keeps a heading together with the first lines under it.
    void room(int pixels)
    {
        if (m_y + pixels <= SheetHeight)
            return;
        m_painter.resetTransform();
        if (!m_printer.newPage()) {
            m_ok = false;
            return;
        }
        startPage();
    }

private:
    void startPage()
    {
        m_painter.resetTransform();
        m_painter.scale(m_scale, m_scale);
        m_painter.setPen(Qt::black);
        m_y = 0;
    }

    QPrinter &m_printer;
    QPainter &m_painter;
    double m_scale = 1;
    int m_y = 0;
    bool m_ok = true;
};

void paintReport(Sheet &sheet, const PeriodReport::Result &report, const ReportSetup &page)
{
    const QDate from = report.start.date();
    // The end is the next midnight, or the time the report was made.
    const QDate to = report.end.time() == QTime(0, 0) && report.end.date() > from
                         ? report.end.date().addDays(-1)
                         : report.end.date();
    sheet.setFont(17, true);
    const QString printed = (page.printed.isValid() ? page.printed : QDateTime::currentDateTime())
                                .toString(QStringLiteral("dd.MM.yyyy HH:mm"));
    sheet.line({QStringLiteral("Quenovar report %1").arg(ReportText::days(from, to)),
                QStringLiteral("Printed: ") + printed},
               {0, 1000});
    sheet.setFont(13, false);
    QString span = QStringLiteral("From %1 to %2")
                       .arg(report.start.toString(QStringLiteral("dd.MM.yyyy HH:mm")),
                            report.end.toString(QStringLiteral("dd.MM.yyyy HH:mm")));
    // The step the readings were logged at, which the completeness and the
    // gaps go by.
    if (const QString step = ReportText::step(report); !step.isEmpty())
        span += QStringLiteral(", a reading every %1").arg(step);
    if (const QString panel = ReportText::name(page.panel); !panel.isEmpty())
        span = QStringLiteral("Panel: %1. ").arg(panel) + span;
    sheet.line({span});
    sheet.rule();

    const QList<int> columns{0, 220, 320, 430, 590, 700, 860, 980, 1190};
    sheet.setFont(13, true);
    sheet.line({QStringLiteral("Probe"), QStringLiteral("Readings"), QStringLiteral("Minimum"),
                QStringLiteral("at"), QStringLiteral("Maximum"), QStringLiteral("at"),
                QStringLiteral("Mean"), QStringLiteral("Above the limit"),
                QStringLiteral("Below the limit")},
               columns);
    sheet.setFont(13, false);
    for (int k = 0; k < 4; ++k) {
        const ReportText::ProbeRow row =
            ReportText::probeRow(k, report.probes[size_t(k)], page.labels[size_t(k)], page.unit);
        sheet.line({row.probe, row.readings, row.minimum, row.minimumAt, row.maximum, row.maximumAt,
                    row.mean, row.above, row.below},
                   columns);
    }
    sheet.rule();

    sheet.setFont(13, true);
    sheet.line({QStringLiteral("Completeness: ") + ReportText::completeness(report)});
    sheet.setFont(13, false);
    if (!report.missingDays.isEmpty())
        sheet.paragraph(QStringLiteral("No day file: ") + ReportText::dayList(report.missingDays),
                        30);
    if (!report.futureDays.isEmpty())
        sheet.paragraph(ReportText::futureDays(report), 30);
    // What the figures leave out is said on the page they are read from.
    for (const QString &damaged : ReportText::damagedDays(report))
        sheet.paragraph(damaged, 30);
    if (report.shortestStep > 0) {
        sheet.room(LineHeight * 2);
        sheet.line({ReportText::gapHeading(report)});
        // Four to a line, in time order from left to right: a month of an
        // unplugged probe's gaps fits a page.
        const QList<int> gapColumns{30, 370, 710, 1050};
        const size_t perLine = size_t(gapColumns.size());
        for (size_t first = 0; first < report.gaps.size(); first += perLine) {
            QStringList cells;
            const size_t end = std::min(report.gaps.size(), first + perLine);
            for (size_t g = first; g < end; ++g)
                cells << ReportText::gap(report.gaps[g]);
            sheet.line(cells, gapColumns);
        }
    }
    sheet.space(LineHeight / 2);

    sheet.room(LineHeight * 2);
    sheet.setFont(13, true);
    sheet.line(
        {report.alarms.empty() ? QStringLiteral("Alarms: none") : QStringLiteral("Alarms:")});
    sheet.setFont(13, false);
    for (const auto &[day, lines] : report.alarms) {
        sheet.room(LineHeight * 2);
        sheet.line({QString(), day.toString(QStringLiteral("dd.MM.yyyy"))}, {0, 30});
        for (const QString &line : lines)
            sheet.line({QString(), line}, {0, 60});
    }
    for (const QString &note : report.alarmNotes)
        sheet.line({QString(), note}, {0, 30});
}

} // namespace

bool print(QPrinter &printer, const PeriodReport::Result &report, const ReportSetup &page)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    Sheet sheet(printer, painter);
    paintReport(sheet, report, page);
    return painter.end() && sheet.ok();
}

Outcome savePdf(const QString &file, const PeriodReport::Result &report, const ReportSetup &page)
{
    return PdfPages::write(file, [&](QPrinter &printer) { return print(printer, report, page); });
}

} // namespace ReportPage
