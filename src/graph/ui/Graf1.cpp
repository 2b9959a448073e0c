#include "graph/ui/Graf1.h"

#include "graph/CAutoData4P.h"
#include "graph/DayCaption.h"
#include "graph/LineSummary.h"
#include "graph/ScrollWindow.h"
#include "graph/ui/GrafChart.h"
#include "ui/Twips.h"

#include <QChart>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>

namespace {
// The design, in twips. The chart reaches below the window's bottom edge; it
// draws only down to ChartDrawnHeightTwips, so the strip under it keeps the
// message line, the legend and the scroll bars clear of the time labels.
// That strip keeps its height and its controls their distance from the
// bottom edge (the bars also from the right edge) at any window size; the
// chart takes the room that is left.
constexpr int ChartWidthTwips = 19305;
constexpr int ChartHeightTwips = 8205;
constexpr int ChartDrawnHeightTwips = 6800;
constexpr int ChartMarginPixels = 8;
struct Place
{
    int left, top, width, height;
};
constexpr Place MessagePlace{600, 6840, 14600, 300};
constexpr Place LegendPlace{600, 7440, 10920, 255};
constexpr Place VScrollPlace{16695, 6825, 195, 750};
constexpr Place HScrollPlace{15330, 7350, 1185, 180};
// Room kept between the legend and the scroll bars, and above the legend.
constexpr int GapTwips = 120;
} // namespace

Graf1::Graf1(const AppContext &context, QWidget *parent) : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("Graf1"));
    setWindowTitle(QStringLiteral("Graf1"));
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    m_chooseFile = [this](const QString &folder) { return chooseWithDialog(folder); };

    m_chtGraf1 = new GrafChart(GrafChart::screenStyle(), this);
    m_chtGraf1->setObjectName(QStringLiteral("chtGraf1"));
    m_chtGraf1->setZoomable(true);
    // Home on a chart that is not zoomed gives back the whole file after a
    // window of records.
    connect(m_chtGraf1, &GrafChart::unzoomedHomeAsked, this, [this] {
        if (m_windowRecords)
            showWholeFile();
    });

    m_lblGrafPoruka = new QLabel(this);
    m_lblGrafPoruka->setObjectName(QStringLiteral("lblGrafPoruka"));
    // The message names files, whose names are anyone's: never markup.
    m_lblGrafPoruka->setTextFormat(Qt::PlainText);
    m_lblGrafPoruka->setStyleSheet(
        QStringLiteral("color: rgb(255, 128, 128); background: black; font-weight: bold;"));
    m_lblGrafPoruka->hide();

    m_lblGrafDay = new QLabel(this);
    m_lblGrafDay->setObjectName(QStringLiteral("lblGrafDay"));
    m_lblGrafDay->setTextFormat(Qt::PlainText);
    m_lblGrafDay->setStyleSheet(QStringLiteral("color: rgb(192, 192, 192); background: black;"));

    // A saved day stays until the operator comes back to today here.
    m_cmdToday = new QPushButton(QStringLiteral("Back to today"), this);
    m_cmdToday->setObjectName(QStringLiteral("cmdToday"));
    m_cmdToday->setToolTip(QStringLiteral("Show the day the readings are written into again"));
    m_cmdToday->setStyleSheet(
        QStringLiteral("QPushButton { color: rgb(255, 255, 192); background: rgb(48, 48, 48); "
                       "border: 1px solid rgb(128, 128, 128); padding: 0px 6px; }"
                       "QPushButton:focus { border: 1px solid rgb(255, 255, 192); }"));
    m_cmdToday->hide();
    connect(m_cmdToday, &QPushButton::clicked, this, &Graf1::backToToday);

    m_txtLegendaGraf = new QPlainTextEdit(this);
    m_txtLegendaGraf->setObjectName(QStringLiteral("txtLegendaGraf"));
    // The legend is set in "Settings" / "Basic"; typed here it would be lost.
    m_txtLegendaGraf->setReadOnly(true);
    m_txtLegendaGraf->setTabChangesFocus(true);
    m_txtLegendaGraf->setFrameShape(QFrame::NoFrame);
    m_txtLegendaGraf->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_txtLegendaGraf->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_txtLegendaGraf->document()->setDocumentMargin(0);
    QFont bold = m_txtLegendaGraf->font();
    bold.setBold(true);
    bold.setPointSize(8);
    m_txtLegendaGraf->setFont(bold);
    m_txtLegendaGraf->setStyleSheet(
        QStringLiteral("QPlainTextEdit { color: rgb(255, 255, 192); background: black; }"));

    m_VScroll1 = new QScrollBar(Qt::Vertical, this);
    m_VScroll1->setObjectName(QStringLiteral("VScroll1"));
    m_VScroll1->setRange(1, 30);
    m_VScroll1->setPageStep(5);

    m_HScroll1 = new QScrollBar(Qt::Horizontal, this);
    m_HScroll1->setObjectName(QStringLiteral("HScroll1"));
    m_HScroll1->setRange(0, 120);
    m_HScroll1->setPageStep(10);
    m_HScroll1->setValue(1);
    connect(m_HScroll1, &QScrollBar::valueChanged, this, [this] { HScroll1_Change(); });
    // What each bar chooses, said where the operator points at it.
    connect(m_VScroll1, &QScrollBar::valueChanged, this, &Graf1::showScrollTips);
    connect(m_HScroll1, &QScrollBar::valueChanged, this, &Graf1::showScrollTips);
    connect(m_HScroll1, &QScrollBar::rangeChanged, this, &Graf1::showScrollTips);

    // Load step.
    m_VScroll1->setValue(3);
    showScrollTips();
    resize(Twips::size(WidthTwips, HeightTwips, this));
    layoutControls();
}

void Graf1::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutControls();
}

void Graf1::layoutControls()
{
    const auto designRect = [this](const Place &p) {
        return Twips::rect(p.left, p.top, p.width, p.height, this);
    };
    const auto px = [this](int twips) { return Twips::toPixels(twips, this); };
    // How far the window is from its design size.
    const QSize design = Twips::size(WidthTwips, HeightTwips, this);
    const int dw = width() - design.width();
    const int dh = height() - design.height();

    const QRect vBar = designRect(VScrollPlace).translated(dw, dh);
    const QRect hBar = designRect(HScrollPlace).translated(dw, dh);
    m_VScroll1->setGeometry(vBar);
    m_HScroll1->setGeometry(hBar);

    // The legend keeps its left edge and its bottom line; it narrows rather
    // than run under the bars, and grows upwards to show every line.
    QRect legend = designRect(LegendPlace).translated(0, dh);
    const int barsLeft = std::min(vBar.left(), hBar.left()) - px(GapTwips);
    legend.setWidth(std::max(std::min(legend.width(), barsLeft - legend.left()), 0));
    const int lines = legendHeight(legend.width());
    if (lines > legend.height())
        legend.setTop(legend.bottom() + 1 - lines);
    m_txtLegendaGraf->setGeometry(legend);

    QRect message = designRect(MessagePlace).translated(0, dh);
    message.setWidth(std::max(std::min(message.width(), width() - message.left()), 0));
    // Above a legend of several lines, the message moves up with it.
    message.moveBottom(std::min(message.bottom(), legend.top() - 1));
    m_lblGrafPoruka->setGeometry(message);
    // The day's name on the message's line, under the time labels (the
    // window's top edge lies under the panel window); a message covers it.
    // A saved day's way back to today sits at that line's end.
    QRect day = message;
    if (m_cmdToday->isVisibleTo(this)) {
        const int buttonWidth = std::min(m_cmdToday->sizeHint().width(), message.width());
        m_cmdToday->setGeometry(message.right() + 1 - buttonWidth, message.top(), buttonWidth,
                                message.height());
        day.setRight(message.right() - buttonWidth - px(GapTwips));
    }
    m_lblGrafDay->setGeometry(day);

    const QRect chart =
        designRect({0, 0, ChartWidthTwips, ChartHeightTwips}).adjusted(0, 0, dw, dh);
    m_chtGraf1->setGeometry(chart);
    const int drawnBottom =
        std::max(std::min(designRect({0, 0, 0, ChartDrawnHeightTwips}).height() + dh,
                          std::min(message.top(), legend.top() - px(GapTwips))),
                 0);
    m_chtGraf1->chart()->setMargins(QMargins(ChartMarginPixels, ChartMarginPixels,
                                             ChartMarginPixels,
                                             std::max(chart.height() - drawnBottom, 0)));
}

int Graf1::legendHeight(int boxWidth) const
{
    // Every line of the legend, its own and those it wraps into at this width.
    const QString text = m_txtLegendaGraf->toPlainText();
    if (text.isEmpty())
        return 0;
    const QFontMetrics metrics(m_txtLegendaGraf->font());
    const QRect needed = metrics.boundingRect(
        QRect(0, 0, std::max(boxWidth, 1), 1 << 20),
        Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextExpandTabs, text);
    const QMargins frame = m_txtLegendaGraf->contentsMargins();
    return needed.height() + frame.top() + frame.bottom() + 2;
}

void Graf1::setLegend(const QString &text)
{
    m_txtLegendaGraf->setPlainText(text);
    layoutControls();
}

void Graf1::setUnit(const QString &unit)
{
    m_chtGraf1->setUnit(unit);
}

void Graf1::setMarks(const ChartMarks &marks)
{
    m_chtGraf1->setMarks(marks);
}

QString Graf1::legend() const
{
    return m_txtLegendaGraf->toPlainText();
}

QString Graf1::message() const
{
    return m_lblGrafPoruka->isHidden() ? QString() : m_lblGrafPoruka->text();
}

void Graf1::refreshCurrentFile()
{
    if (!currentFile().isEmpty())
        load(currentFile());
}

void Graf1::followLog(const QString &folder, const QString &path)
{
    setLogFolder(folder);
    m_logFile = path;
    if (m_showsSaved)
        return;
    setCurrentFile(path);
    refreshCurrentFile();
}

void Graf1::backToToday()
{
    if (!m_showsSaved)
        return;
    // Before the first record there is no day of the logger's to show: the
    // next record brings it.
    if (!m_logFile.isEmpty() && !load(m_logFile))
        return;
    m_showsSaved = false;
    m_cmdToday->hide();
    layoutControls();
}

void Graf1::setSamplingPeriod(int seconds)
{
    m_samplingPeriod = std::max(seconds, 0);
}

QString Graf1::dayCaption() const
{
    return m_lblGrafDay->text();
}

// A file read for "View saved" on a thread of its own. The thread writes
// `result` and the progress; the window reads the progress while it runs and
// the result once the thread has finished.
struct Graf1::SavedLoad
{
    QString path;
    int lastColumn = 4;
    std::atomic<qint64> done{0};
    std::atomic<qint64> total{0};
    std::atomic<bool> cancel{false};
    CAutoData4P::Result result;
    QThread *thread = nullptr;
};

Graf1::~Graf1()
{
    if (!m_saved)
        return;
    // A read still under way stops at its next piece. One that cannot (a
    // file that never delivers) is left to end on its own: the thread holds
    // its own data and is deleted once it has finished, so closing never
    // waits for it.
    m_saved->cancel = true;
    QThread *thread = m_saved->thread;
    if (thread->wait(QDeadlineTimer(2000)))
        delete thread;
    else
        connect(thread, &QThread::finished, thread, &QObject::deleteLater);
}

void Graf1::viewSaved()
{
    if (m_saved) {
        // One file at a time: the one being read shows its progress.
        m_savedProgress->show();
        m_savedProgress->raise();
        return;
    }
    const QString chosen = m_chooseFile(m_Label1);
    if (chosen.isEmpty())
        return;

    auto load = std::make_shared<SavedLoad>();
    load->path = chosen;
    load->lastColumn = m_LastColumn;
    load->thread = QThread::create([load] {
        // The table the window shows stays with the window: a file without
        // records gives an empty table back, and the window keeps its own.
        load->result = CAutoData4P(load->lastColumn)
                           .GetGraf1(load->path, GrafData(), [load](qint64 done, qint64 total) {
                               load->done = done;
                               load->total = total;
                               return !load->cancel;
                           });
        // The chart's summary of a long file is made here too, so that
        // drawing it keeps the window free for the readings.
        if (!load->cancel && load->result.records > 0) {
            const GrafData &table = load->result.table;
            table.summary().medianStep(table.recordCount());
        }
    });
    m_saved = load;
    connect(load->thread, &QThread::finished, this, [this] { savedLoaded(); });

    m_savedProgress = new QProgressDialog(this);
    m_savedProgress->setWindowTitle(QStringLiteral("View saved"));
    // File names are anyone's: the line names the file as its characters.
    auto *label = new QLabel(m_savedProgress);
    label->setTextFormat(Qt::PlainText);
    label->setText(QStringLiteral("Reading %1").arg(QDir::toNativeSeparators(chosen)));
    m_savedProgress->setLabel(label);
    m_savedProgress->setCancelButtonText(QStringLiteral("Cancel"));
    m_savedProgress->setRange(0, 1000);
    m_savedProgress->setMinimumDuration(500); // a day's file is read before it would show
    m_savedProgress->setAutoClose(false);
    m_savedProgress->setAutoReset(false);
    connect(m_savedProgress, &QProgressDialog::canceled, this, [load] { load->cancel = true; });
    auto *poll = new QTimer(m_savedProgress);
    connect(poll, &QTimer::timeout, this, [this, load] {
        const qint64 total = load->total;
        if (m_savedProgress && total > 0)
            m_savedProgress->setValue(int(load->done * 1000 / total));
    });
    poll->start(100);
    m_savedProgress->setValue(0);
    load->thread->start(QThread::LowPriority);
}

void Graf1::savedLoaded()
{
    const std::shared_ptr<SavedLoad> load = std::move(m_saved);
    load->thread->deleteLater();
    m_savedProgress->deleteLater();
    m_savedProgress = nullptr;
    CAutoData4P::Result &loaded = load->result;
    // The chosen file becomes the current one only when it loads, so the
    // chart, the print page and LabelGrafSet3 always name the same file. A
    // cancelled read changes nothing, whatever it had come to.
    if (!load->cancel) {
        if (!loaded.error && loaded.records == 0)
            loaded.table = m_GrafData; // a file without records keeps the chart
        // Today's own file chosen is today, and goes on with the readings.
        const bool today = !m_logFile.isEmpty() && QFileInfo(load->path) == QFileInfo(m_logFile);
        showLoaded(load->path, loaded, true, !today);
    }
    emit savedLoadEnded();
}

bool Graf1::load(const QString &path)
{
    // One read serves both charts. The day file only grows: reloading the
    // file shown reads only what was appended since.
    return showLoaded(path, CAutoData4P(m_LastColumn).GetGraf1(path, m_GrafData, m_position), false,
                      false);
}

bool Graf1::showLoaded(const QString &path, const CAutoData4P::Result &loaded, bool opened,
                       bool saved)
{
    if (loaded.error) {
        m_lblGrafPoruka->setText(loaded.error->describe());
        m_lblGrafPoruka->show();
        m_lblGrafPoruka->raise();
        return false;
    }
    m_lblGrafPoruka->hide();
    m_lblGrafPoruka->clear();
    // A window the operator chose stays while the day grows; another file,
    // or a file opened again, shows whole.
    const bool sameDay = !opened && path == currentFile();
    const int loadedBefore = m_LoadedRecords;
    setCurrentFile(path);
    if (opened) {
        m_showsSaved = saved;
        m_cmdToday->setVisible(saved);
        layoutControls();
    }
    m_GrafData = loaded.table;
    m_position = loaded.position;
    m_lblGrafDay->setText(DayCaption::text(path, saved));
    m_chtGraf1->setSamplingPeriod(saved ? 0 : m_samplingPeriod);
    m_LoadedRecords = m_GrafData.slotCount();
    if (sameDay && m_windowRecords) {
        // A window that reaches the newest reading moves on with it; any
        // other stays where it is.
        const int vs = *m_windowRecords;
        const int endBefore = std::max(loadedBefore - vs, 0);
        int hs = m_HScroll1->value();
        if (hs >= endBefore - 1)
            hs = std::max(m_LoadedRecords - vs, 0) - (endBefore - hs);
        showWindow(vs, hs);
    } else {
        if (!sameDay)
            m_chtGraf1->resetZoom();
        m_windowRecords.reset();
        m_chtGraf1->setData(m_GrafData);
        m_LoadedRecords = m_chtGraf1->recordCount();
        // The bar spans the new table at once; otherwise a bar whose maximum
        // went to 0 (a scroll before any load, a file shorter than the window)
        // could never move again to ask for a window.
        const QSignalBlocker quiet(m_HScroll1);
        m_HScroll1->setMaximum(std::max(m_LoadedRecords - m_VScroll1->value(), 0));
    }
    showScrollTips();
    emit printTableChanged(m_GrafData, m_LoadedRecords);
    emit printFileChanged(path);
    return true;
}

void Graf1::HScroll1_Change()
{
    // A window from another place is a new look at the day: no zoom.
    m_chtGraf1->resetZoom();
    showWindow(m_VScroll1->value(), m_HScroll1->value());
}

void Graf1::showWindow(int vs, int hs)
{
    const ScrollWindow::Result window = ScrollWindow::apply(m_GrafData, m_LoadedRecords, vs, hs);
    {
        // A value moved down by the new maximum is taken here, not as a
        // second change.
        const QSignalBlocker quiet(m_HScroll1);
        m_HScroll1->setMaximum(window.maximum);
        m_HScroll1->setValue(window.start);
    }
    if (!window.window)
        return;
    m_windowRecords = vs;
    m_chtGraf1->setData(*window.window);
    m_chtGraf1->setRecordCount(vs);
    showScrollTips();
}

void Graf1::showWholeFile()
{
    m_windowRecords.reset();
    m_chtGraf1->resetZoom();
    m_chtGraf1->setData(m_GrafData);
    showScrollTips();
}

void Graf1::showScrollTips()
{
    m_VScroll1->setToolTip(
        QStringLiteral("Records in a window: %1 (taken when the bar below is moved)")
            .arg(m_VScroll1->value()));
    m_HScroll1->setToolTip(
        m_windowRecords
            ? QStringLiteral("A window of %1 records from record %2; it stays while readings "
                             "come (at the newest, it moves on with them); Home on the chart "
                             "shows the whole file again")
                  .arg(*m_windowRecords)
                  .arg(m_HScroll1->value() + 1)
            : QStringLiteral("The whole file shows; moving this bar shows a window of %1 "
                             "records from record %2")
                  .arg(m_VScroll1->value())
                  .arg(m_HScroll1->value() + 1));
}

QString Graf1::chooseWithDialog(const QString &startFolder)
{
    return QFileDialog::getOpenFileName(this, QStringLiteral("Open"), startFolder,
                                        QStringLiteral("txt Files (*.txt)"));
}
