#include "print/ui/frmAutoPrintGraf1.h"

#include "core/Clock.h"
#include "core/ClockFormats.h"
#include "core/Waiter.h"
#include "graph/ui/GrafChart.h"
#include "ui/Twips.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QGraphicsScene>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QScrollBar>

namespace {
constexpr int PageWidthTwips = 16005;
constexpr int PageHeightTwips = 12525;
const QColor HeadingBackground(224, 224, 224);
constexpr int LabelIndent = 2;
constexpr int LegendLeftTwips = 120;
constexpr int LegendTopTwips = 11160;
constexpr int LegendWidthTwips = 15255;
constexpr int LegendHeightTwips = 285;
// The legend's lines wrap at its width, tabs as on screen.
constexpr int LegendFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextExpandTabs;
constexpr std::chrono::seconds ShowBeforePrinting{1};

// A font of the same size in pixels. Point sizes would be measured against
// the printer's resolution and come out many times too large once the page
// is scaled onto the paper.
QFont pixelFont(const QWidget *widget)
{
    QFont font = widget->font();
    font.setPixelSize(QFontInfo(widget->font()).pixelSize());
    return font;
}
} // namespace

frmAutoPrintGraf1::frmAutoPrintGraf1(const AppContext &context, QWidget *parent)
    : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("frmAutoPrintGraf1"));
    setWindowTitle(QStringLiteral("Zbirni:"));
    // A borderless page of its own, not in the task bar.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    resize(Twips::size(PageWidthTwips, PageHeightTwips, this));

    // The controls keep their places on a sheet of the page's size, however
    // large the maximised window is.
    m_sheet = new QWidget(this);
    m_sheet->setFixedSize(Twips::size(PageWidthTwips, PageHeightTwips, this));

    // The page is disabled while it prints; its look must not change then.
    const QString heading =
        QStringLiteral("QLabel { color: black; background: rgb(224, 224, 224); }");

    m_chtPrintGraf1 = new GrafChart(GrafChart::printStyle(), m_sheet);
    m_chtPrintGraf1->setObjectName(QStringLiteral("chtPrintGraf1"));
    m_chtPrintGraf1->setGeometry(Twips::rect(0, 240, 15435, 11295, this));

    m_Label1 = new QLabel(m_sheet);
    m_Label1->setObjectName(QStringLiteral("Label1"));
    // File names and dates are shown as they are, never as markup.
    m_Label1->setTextFormat(Qt::PlainText);
    m_Label1->setStyleSheet(heading);
    m_Label1->setIndent(LabelIndent);
    m_Label1->setGeometry(Twips::rect(0, 0, 4800, 255, this));

    m_Label2 = new QLabel(m_sheet);
    m_Label2->setObjectName(QStringLiteral("Label2"));
    m_Label2->setTextFormat(Qt::PlainText);
    m_Label2->setStyleSheet(heading);
    m_Label2->setIndent(LabelIndent);
    m_Label2->setGeometry(Twips::rect(4800, 0, 10680, 255, this));

    m_txtLegendaPrintGrafa = new QPlainTextEdit(m_sheet);
    m_txtLegendaPrintGrafa->setObjectName(QStringLiteral("txtLegendaPrintGrafa"));
    m_txtLegendaPrintGrafa->setFrameShape(QFrame::NoFrame);
    m_txtLegendaPrintGrafa->setStyleSheet(
        QStringLiteral("QPlainTextEdit { color: black; background: white; }"));
    m_txtLegendaPrintGrafa->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_txtLegendaPrintGrafa->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_txtLegendaPrintGrafa->document()->setDocumentMargin(0);
    m_txtLegendaPrintGrafa->setGeometry(
        Twips::rect(LegendLeftTwips, LegendTopTwips, LegendWidthTwips, LegendHeightTwips, this));
    // The legend lies over the chart's empty bottom line.
    m_txtLegendaPrintGrafa->raise();

    fitHeadingFont();
}

void frmAutoPrintGraf1::fitHeadingFont()
{
    // The heading's box is narrow; take the largest of the usual small sizes
    // at which a full heading fits the box on this system's fonts.
    const QString widest = headingText(QDateTime(QDate(2000, 12, 28), QTime(20, 58)));
    QFont font = m_Label1->font();
    font.setBold(true);
    for (qreal size : {8.0, 7.5, 7.0, 6.5, 6.0}) {
        font.setPointSizeF(size);
        if (QFontMetrics(font, m_Label1).horizontalAdvance(widest) + 2 * LabelIndent <=
            m_Label1->width())
            break;
    }
    for (QWidget *w : {static_cast<QWidget *>(m_Label1), static_cast<QWidget *>(m_Label2),
                       static_cast<QWidget *>(m_txtLegendaPrintGrafa)})
        w->setFont(font);
}

void frmAutoPrintGraf1::setLegend(const QString &text)
{
    m_legend = text;
    showLegend();
}

void frmAutoPrintGraf1::setAlarmList(const QString &text)
{
    m_alarmList = text;
    showLegend();
}

void frmAutoPrintGraf1::showLegend()
{
    m_txtLegendaPrintGrafa->setPlainText(m_legend);
    m_shownLegend = m_txtLegendaPrintGrafa->toPlainText(); // its line ends as the box keeps them
    if (!m_alarmList.isEmpty())
        m_txtLegendaPrintGrafa->setPlainText(m_shownLegend + QLatin1Char('\n') + m_alarmList);
    fitLegendBox();
}

void frmAutoPrintGraf1::setUnit(const QString &unit)
{
    m_chtPrintGraf1->setUnit(unit);
}

void frmAutoPrintGraf1::setMarks(const ChartMarks &marks)
{
    m_chtPrintGraf1->setMarks(marks);
}

void frmAutoPrintGraf1::fitLegendBox()
{
    // One line fits the box as it is; more lines take the paper below it,
    // down to the page's bottom edge.
    QRect box =
        Twips::rect(LegendLeftTwips, LegendTopTwips, LegendWidthTwips, LegendHeightTwips, this);
    const QFontMetrics metrics(pixelFont(m_txtLegendaPrintGrafa));
    const int needed = metrics
                           .boundingRect(QRect(0, 0, box.width(), 1 << 20), LegendFlags,
                                         m_txtLegendaPrintGrafa->toPlainText())
                           .height() +
                       2;
    box.setHeight(std::min(std::max(box.height(), needed), m_sheet->height() - box.top()));
    m_txtLegendaPrintGrafa->setGeometry(box);
}

QString frmAutoPrintGraf1::legend() const
{
    return m_shownLegend;
}

void frmAutoPrintGraf1::setTable(const GrafData &table, int recordCount)
{
    // Kept, and charted only when a print needs it: the page is hidden
    // between prints, and the table changes after every reading.
    m_table = table;
    m_recordCount = recordCount;
    m_tableCharted = false;
}

GrafChart &frmAutoPrintGraf1::chtPrintGraf1()
{
    if (!m_tableCharted) {
        m_tableCharted = true;
        m_chtPrintGraf1->setData(m_table);
        m_chtPrintGraf1->setRecordCount(m_recordCount);
    }
    return *m_chtPrintGraf1;
}

void frmAutoPrintGraf1::setFileLine(const QString &path)
{
    m_Label2->setText(QStringLiteral(" File:") + path);
}

QString frmAutoPrintGraf1::fileLine() const
{
    return m_Label2->text();
}

QString frmAutoPrintGraf1::heading() const
{
    return m_Label1->text();
}

QString frmAutoPrintGraf1::headingText(const QDateTime &now)
{
    return QStringLiteral(" Quenovar-Printing date/time: ") + ClockFormats::ddmmyyyy(now) +
           QLatin1Char(' ') + ClockFormats::hhmm(now);
}

bool frmAutoPrintGraf1::PrintPage(QPrinter &printer)
{
    m_Label1->setText(headingText(m_context.clock.now()));
    chtPrintGraf1(); // charted before the page is shown and laid out
    setEnabled(false);
    showMaximized();
    m_context.waiter.wait(ShowBeforePrinting);
    const bool printed = renderPage(printer);
    hide();
    return printed;
}

bool frmAutoPrintGraf1::renderPage(QPrinter &printer)
{
    chtPrintGraf1();
    QPainter painter;
    // Without a printer behind it, begin() fails without a word.
    if (!painter.begin(&printer))
        return false;
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);

    const QRectF paper = painter.viewport();
    const QSizeF sheet = m_sheet->size();
    const qreal scale = std::min(paper.width() / sheet.width(), paper.height() / sheet.height());
    painter.translate((paper.width() - sheet.width() * scale) / 2,
                      (paper.height() - sheet.height() * scale) / 2);
    painter.scale(scale, scale);
    paintSheet(painter);

    return painter.end() && printer.printerState() != QPrinter::Error;
}

void frmAutoPrintGraf1::paintSheet(QPainter &painter) const
{
    painter.fillRect(QRectF(QPointF(0, 0), m_sheet->size()), Qt::white);

    // The chart straight from its scene: lines and text, never a picture.
    const QWidget *viewport = m_chtPrintGraf1->viewport();
    const QRectF target(viewport->mapTo(m_sheet, QPoint(0, 0)), viewport->size());
    const QRectF source = m_chtPrintGraf1->mapToScene(viewport->rect()).boundingRect();
    m_chtPrintGraf1->scene()->render(&painter, target, source, Qt::IgnoreAspectRatio);
    if (m_chtPrintGraf1->frameShape() != QFrame::NoFrame && m_chtPrintGraf1->frameWidth() > 0) {
        painter.save();
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(m_chtPrintGraf1->geometry()).adjusted(0.5, 0.5, -0.5, -0.5));
        painter.restore();
    }

    paintText(painter, m_txtLegendaPrintGrafa, m_txtLegendaPrintGrafa->toPlainText(), LegendFlags,
              Qt::white, 0);
    paintText(painter, m_Label1, m_Label1->text(), int(m_Label1->alignment()), HeadingBackground,
              LabelIndent);
    paintText(painter, m_Label2, m_Label2->text(), int(m_Label2->alignment()), HeadingBackground,
              LabelIndent);
}

void frmAutoPrintGraf1::paintText(QPainter &painter, const QWidget *box, const QString &text,
                                  int flags, const QColor &background, int indent) const
{
    const QRectF rect = box->geometry();
    painter.save();
    painter.setClipRect(rect);
    painter.fillRect(rect, background);
    painter.setPen(Qt::black);
    painter.setFont(pixelFont(box));
    painter.drawText(rect.adjusted(indent, 0, -indent, 0), flags, text);
    painter.restore();
}
