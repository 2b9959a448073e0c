#include "app/frmMain.h"

#include "alarm/AlarmMonitor.h"
#include "alarm/ui/AlarmSound.h"
#include "alarm/ui/frmAlarms.h"
#include "app/AlarmMarks.h"
#include "app/ChartPrinter.h"
#include "app/frmSettings.h"
#include "core/Clock.h"
#include "core/WindowPlace.h"
#include "graph/DayCaption.h"
#include "graph/ui/Graf1.h"
#include "help/ui/frmHelp.h"
#include "panel/ui/Panel1.h"
#include "print/DailyAutoPrint.h"
#include "print/ui/PrintCommands.h"
#include "print/ui/SaveImageCommand.h"
#include "print/ui/frmAutoPrintGraf1.h"
#include "station/Station.h"
#include "ui/MainLayout.h"
#include "ui/ScreenPlacement.h"
#include "ui/Twips.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>

frmMain::frmMain(const AppContext &context, Station &station, const PortFactory &makePort,
                 QWidget *parent)
    : QMainWindow(parent), m_context(context), m_station(station)
{
    setObjectName(QStringLiteral("frmMain"));
    m_mdi = new QMdiArea(this);
    m_mdi->setBackground(Qt::black);
    setCentralWidget(m_mdi);
    // The child windows follow the main window's size.
    m_mdi->installEventFilter(this);
    setStyleSheet(QStringLiteral("QMainWindow { background: black; }"));

    // An empty bar docked at the bottom; nothing writes to it.
    m_sbStatusBar = new QStatusBar(this);
    m_sbStatusBar->setObjectName(QStringLiteral("sbStatusBar"));
    m_sbStatusBar->setFixedHeight(Twips::toPixels(MainLayout::StatusBarHeightTwips, this));
    setStatusBar(static_cast<QStatusBar *>(m_sbStatusBar));

    buildMenus();
    buildParts(makePort);
    followStation();

    resize(Twips::size(MainLayout::WidthTwips, MainLayout::HeightTwips, this));

    // A moment after the last move or resize, not at every step of a drag.
    m_placeTimer = new QTimer(this);
    m_placeTimer->setSingleShot(true);
    m_placeTimer->setInterval(std::chrono::seconds(2));
    connect(m_placeTimer, &QTimer::timeout, this, &frmMain::saveWindowPlace);
}

frmMain::~frmMain()
{
    // The Station goes on without this window: it prints no more through it.
    m_station.setPrinter(nullptr);
    if (m_help)
        delete m_help.data();
    if (m_frmSettings)
        delete m_frmSettings.data();
}

void frmMain::buildParts(const PortFactory &makePort)
{
    m_graf1 = new Graf1(m_context);
    addChild(m_graf1, Graf1::WidthTwips, Graf1::HeightTwips);

    // A top-level page of its own, hidden until it is printed.
    m_printPage = new frmAutoPrintGraf1(m_context, this);
    m_printPage->setWindowFlag(Qt::Window);
    m_printPage->hide();

    m_panel1 = new Panel1(m_context, m_station.statusLine(), m_station.link(), makePort);
    addChild(m_panel1, Panel1::WidthTwips, Panel1::HeightTwips);

    m_printCommands = new PrintCommands(
        m_context, m_station.statusLine(), [this]() -> frmAutoPrintGraf1 & { return *m_printPage; },
        this);
    m_printer = std::make_unique<ChartPrinter>(*m_graf1, *m_printCommands);
    m_station.setPrinter(m_printer.get());
    m_saveImage = new SaveImageCommand(m_context, *m_graf1, this);
    m_alarmSound = new AlarmSound(this);
}

void frmMain::followStation()
{
    connect(&m_station, &Station::settingsApplied, this, &frmMain::showSettings);
    connect(&m_station, &Station::samplingChanged, this, &frmMain::showSamplingState);
    connect(&m_station, &Station::counterTextChanged, m_panel1, &Panel1::setCounterText);
    // A record on disk: the graph follows the day's file (a saved day the
    // operator opened stays).
    connect(&m_station, &Station::readingLogged, m_graf1, &Graf1::followLog);
    connect(&m_station, &Station::alarmsChanged, this, &frmMain::showAlarms);
    connect(&m_station, &Station::alarmLooksChanged, this, &frmMain::showAlarmLine);
    connect(&m_station, &Station::autoPrinting, this, &frmMain::holdForAutoPrint);
    connect(m_panel1, &Panel1::alarmListWanted, this, &frmMain::mnuAlarmsList);
    connect(m_graf1, &Graf1::printFileChanged, this, [this] { showAlarmMarks(); });

    // The print page charts what the graph window loaded.
    connect(m_graf1, &Graf1::printTableChanged, m_printPage,
            [this](const GrafData &table, int count) { m_printPage->setTable(table, count); });
    connect(m_graf1, &Graf1::printFileChanged, m_printPage, &frmAutoPrintGraf1::setFileLine);

    // The settings dialog, while it is open, shows the auto-print mark.
    connect(&m_station.autoPrint(), &DailyAutoPrint::markChanged, this, [this](bool armed) {
        if (m_frmSettings)
            m_frmSettings->showAutoPrintMark(armed);
    });

    // The Station as it stands now.
    showSettings();
    showSamplingState();
    m_panel1->setCounterText(m_station.counterText());
    showAlarmLine();
}

void frmMain::load()
{
    setWindowTitle(QStringLiteral("QuenovarS: ") + m_context.paths.exeName());
    menuAction(QStringLiteral("mnuPodesavanjaOcitavanje"))->setText(QStringLiteral("&Basic"));

    placeChild(m_panel1, MainLayout::PanelTopTwips, MainLayout::PanelLeftTwips);
    placeChild(m_graf1, MainLayout::GrafTopTwips, 0);

    for (const char *name :
         {"mnuPodesavanjaPanel2", "mnuPodesavanjaPanel3", "mnuPodesavanjaPanel4"})
        menuAction(QLatin1String(name))->setEnabled(false);

    layoutChildren();
    // Where the operator left it, as long as that is on a screen now; else
    // never larger than the screen's free area, and wholly on it.
    ScreenPlacement::fitAndCentre(*this);
    if (const std::optional<WindowPlace> place =
            WindowPlace::load(m_context.paths.windowIniPath(QStringLiteral("Window")))) {
        setGeometry(place->normal);
        ScreenPlacement::keepOnScreen(*this);
        if (place->maximized)
            setWindowState(windowState() | Qt::WindowMaximized);
        m_placeRestored = true;
    }
    m_placeTimer->stop();
}

void frmMain::showSettings()
{
    const BasicSettings &settings = m_station.settings();
    const ChartSettings &chart = m_station.chart();
    m_graf1->setLegend(settings.LegendaGraf[1]);
    m_printPage->setLegend(settings.LegendaGraf[1]);
    m_graf1->setUnit(chart.unit);
    m_printPage->setUnit(chart.unit);
    m_graf1->setSamplingPeriod(m_station.scheduler().periodSeconds());
    m_panel1->setNaziv(1, settings.Naziv1);
    m_panel1->setNaziv(2, settings.Naziv2);
    m_panel1->setNaziv(3, settings.Naziv3);
    m_panel1->setNaziv(4, settings.Naziv4);
}

void frmMain::showSamplingState()
{
    const bool running = m_station.isSampling();
    menuAction(QStringLiteral("mnuStartTimer"))->setChecked(running);
    menuAction(QStringLiteral("mnuStopTimer"))->setChecked(!running);
    menuAction(QStringLiteral("mnuReadNow"))
        ->setEnabled(running && m_station.scheduler().sTime() > 0);
}

void frmMain::showAlarms(const std::vector<AlarmEvent> &events)
{
    showAlarmLine();
    const AlarmMonitor &alarms = m_station.alarms();
    m_alarmSound->setOn(alarms.soundOn());
    menuAction(QStringLiteral("mnuAlarmsSilence"))->setEnabled(alarms.soundOn());
    if (m_frmAlarms) {
        m_frmAlarms->setAlarms(alarms.alarms());
        m_frmAlarms->setSoundOn(alarms.soundOn());
    }
    // Only a change of an alarm's activity moves the chart's marks.
    const bool periodsMoved =
        events.empty() || std::any_of(events.begin(), events.end(), [](const AlarmEvent &e) {
            return e.kind == AlarmEventKind::Active || e.kind == AlarmEventKind::Cleared;
        });
    if (periodsMoved)
        showAlarmMarks();
}

void frmMain::showAlarmLine()
{
    const AlarmLooks looks = m_station.alarmLooks();
    for (int k = 1; k <= 4; ++k)
        m_panel1->setValueAlarm(k, looks.values[size_t(k - 1)]);
    m_panel1->setAlarmLine(looks.line, looks.toolTip, looks.waiting);
}

void frmMain::showAlarmMarks()
{
    const QDate day = DayCaption::dayOf(m_graf1->currentFile());
    const std::vector<AlarmEvent> events =
        day.isValid() ? m_station.alarms().dayEvents(day) : std::vector<AlarmEvent>();
    const ChartMarks marks =
        AlarmMarks::of(m_station.alarms().settings(), events, day, m_context.clock.now());
    m_alarmList = AlarmMarks::printed(events);
    m_graf1->setMarks(marks);
    m_printPage->setMarks(marks);
    m_printPage->setAlarmList(m_alarmList);
}

void frmMain::holdForAutoPrint(bool busy)
{
    // The print waits with events running; until it is out, this window
    // takes no command. A dialog the operator has open keeps it as it was.
    if (busy) {
        m_enabledBeforePrint = isEnabled();
        setEnabled(false);
    } else {
        setEnabled(m_enabledBeforePrint);
    }
}

bool frmMain::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_mdi && event->type() == QEvent::Resize)
        layoutChildren();
    return QMainWindow::eventFilter(watched, event);
}

void frmMain::layoutChildren()
{
    const MainLayout::Places places =
        MainLayout::place(m_mdi->size(), menuBar()->sizeHint().height(),
                          QSize(Panel1::WidthTwips, Panel1::HeightTwips),
                          QSize(Graf1::WidthTwips, Graf1::HeightTwips), *this);
    m_panel1->parentWidget()->setGeometry(places.panel);
    m_graf1->parentWidget()->setGeometry(places.graf);
}

void frmMain::addChild(QWidget *child, int widthTwips, int heightTwips)
{
    QMdiSubWindow *sub = m_mdi->addSubWindow(child, Qt::FramelessWindowHint);
    sub->setAttribute(Qt::WA_DeleteOnClose, false);
    sub->resize(Twips::size(widthTwips, heightTwips, this));
    sub->hide();
}

void frmMain::placeChild(QWidget *child, int topTwips, int leftTwips)
{
    QWidget *sub = child->parentWidget();
    sub->move(Twips::toPixels(leftTwips, this), Twips::toPixels(topTwips, this));
    sub->show();
    child->show();
    layoutChildren();
}

void frmMain::saveWindowPlace()
{
    m_placeTimer->stop();
    WindowPlace place;
    place.normal = normalGeometry().isValid() ? normalGeometry() : geometry();
    place.maximized = isMaximized();
    // A place that cannot be kept costs only the next start's placing.
    place.save(m_context.paths.windowIniPath(QStringLiteral("Window")));
}

bool frmMain::windowPlacePending() const
{
    return m_placeTimer->isActive();
}

void frmMain::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    if (isVisible())
        m_placeTimer->start();
}

void frmMain::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    if (isVisible())
        m_placeTimer->start();
}

void frmMain::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && isVisible())
        m_placeTimer->start();
}

void frmMain::bringToFront()
{
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void frmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Its frame is known only now: fitted again, frame included.
    if (!m_fittedWithFrame) {
        m_fittedWithFrame = true;
        if (m_placeRestored)
            ScreenPlacement::keepOnScreen(*this);
        else
            ScreenPlacement::fitAndCentre(*this);
        // Being shown is no move of the operator's.
        m_placeTimer->stop();
    }
}

void frmMain::closeEvent(QCloseEvent *event)
{
    // Closing the main window ends the program at once; nothing is saved and
    // no further request goes out.
    m_station.scheduler().stop();
    event->accept();
    QCoreApplication::quit();
}
