#include "app/frmMain.h"

#include "alarm/AlarmDescription.h"
#include "alarm/AlarmMessage.h"
#include "alarm/AlarmMonitor.h"
#include "alarm/AlarmSound.h"
#include "alarm/AlarmSource.h"
#include "alarm/frmAlarmSettings.h"
#include "alarm/frmAlarms.h"
#include "app/AlarmMarks.h"
#include "app/BuildInfo.h"

#include "app/frmMqtt.h"
#include "app/frmSettings.h"
#include "core/ChartSettings.h"
#include "core/Clock.h"
#include "core/MessageBoxes.h"
#include "core/SettingsFile.h"
#include "core/SettingsFileReader.h"
#include "core/WindowPlace.h"
#include "graph/DayCaption.h"
#include "graph/Graf1.h"
#include "help/frmAbout.h"
#include "help/frmHelp.h"
#include "history/ReportPage.h"
#include "history/ReportSetup.h"
#include "history/ReportText.h"
#include "history/ScheduledReport.h"
#include "history/SummaryCache.h"
#include "history/frmRange.h"
#include "history/frmReport.h"
#include "mqtt/MqttPublisher.h"
#include "mqtt/MqttSettingsFile.h"
#include "mqtt/ReadingMessage.h"
#include "panel/Panel1.h"
#include "panel/PanelLink.h"
#include "print/DailyAutoPrint.h"
#include "print/PrintCommands.h"
#include "print/SaveImageCommand.h"
#include "print/frmAutoPrintGraf1.h"
#include "ui/MainLayout.h"
#include "ui/ScreenPlacement.h"
#include "ui/Twips.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QKeySequence>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QSysInfo>
#include <QTimer>

#include <algorithm>
#include <mutex>

frmMain::frmMain(const AppContext &context, PortFactory makePort, QWidget *parent)
    : QMainWindow(parent), m_context(context), m_scheduler(context.clock)
{
    setObjectName(QStringLiteral("frmMain"));
    m_statusLine.setClock(&m_context.clock);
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
    wireParts();
    showSamplingState();

    resize(Twips::size(MainLayout::WidthTwips, MainLayout::HeightTwips, this));

    // A moment after the last move or resize, not at every step of a drag.
    m_placeTimer = new QTimer(this);
    m_placeTimer->setSingleShot(true);
    m_placeTimer->setInterval(std::chrono::seconds(2));
    connect(m_placeTimer, &QTimer::timeout, this, &frmMain::saveWindowPlace);
}

frmMain::~frmMain()
{
    // First, while the rest is whole: the broker is told the logger is
    // offline, and the link's thread ends.
    delete m_mqtt;
    m_mqtt = nullptr;
    // The panel window and its link report to the status line, which goes
    // with this window's members, before Qt deletes the children.
    delete m_panel1;
    m_panel1 = nullptr;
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

    // Made here, loaded (settings file, port) by load().
    m_panel1 = new Panel1(m_context, m_statusLine, makePort);
    addChild(m_panel1, Panel1::WidthTwips, Panel1::HeightTwips);

    m_printCommands = new PrintCommands(
        m_context, m_statusLine, [this]() -> frmAutoPrintGraf1 & { return *m_printPage; }, this);

    m_autoPrint = new DailyAutoPrint(m_context.clock, m_statusLine,
                                     m_context.paths.autoPrintMarkPath(), this);
    m_saveImage = new SaveImageCommand(m_context, *m_graf1, this);

    // Made here, loaded (settings file, journal) by load().
    m_alarms = new AlarmMonitor(m_context.paths.alarmSettingsPath(),
                                m_context.paths.alarmJournalFolder(), m_statusLine, this);
    m_alarmSound = new AlarmSound(this);
}

void frmMain::wireParts()
{
    // The scheduler drives the panel and, at the end of each cycle, the
    // daily auto-print.
    connect(&m_scheduler, &ReadingScheduler::counterTextChanged, m_panel1, &Panel1::setCounterText);
    connect(&m_scheduler, &ReadingScheduler::requestValue, m_panel1, &Panel1::SendRequest);
    connect(&m_scheduler, &ReadingScheduler::endOfCycle, m_autoPrint,
            [this](const QString &hhmm) { m_autoPrint->check(m_settings.VremeAutoPrinta, hhmm); });
    m_autoPrint->setPrint([this] { printAutomatically(); });

    // A record on disk: the graph follows the day's file (a saved day the
    // operator opened stays), and the reading goes to the broker.
    connect(m_panel1, &Panel1::logWritten, m_graf1, &Graf1::followLog);
    connect(&m_panel1->link(), &PanelLink::readingOnDisk, this, &frmMain::publishReading);
    // The port just set is asked at once, not a whole sampling time later.
    connect(&m_panel1->link(), &PanelLink::settingsSaved, &m_scheduler, &ReadingScheduler::readNow);

    // The alarms judge each reading the moment its record is written, so
    // that a stop right after leaves no change out of the journal; a cycle
    // without a record is judged at its end. Everything that shows them
    // follows their changes.
    connect(&m_panel1->link(), &PanelLink::readingTaken, this, &frmMain::judgeReading);
    connect(&m_scheduler, &ReadingScheduler::endOfCycle, this, &frmMain::judgeCycle);
    // However the program ends (closed, Ctrl+Q, SIGTERM), alarm changes the
    // journal could not take yet get a last try.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, m_alarms,
            &AlarmMonitor::flush);
    connect(m_alarms, &AlarmMonitor::changed, this, &frmMain::showAlarms);
    connect(m_panel1, &Panel1::alarmListWanted, this, &frmMain::mnuAlarmsList);
    connect(m_graf1, &Graf1::printFileChanged, this, [this] { showAlarmMarks(); });

    // The print page charts what the graph window loaded.
    connect(m_graf1, &Graf1::printTableChanged, m_printPage,
            [this](const GrafData &table, int count) { m_printPage->setTable(table, count); });
    connect(m_graf1, &Graf1::printFileChanged, m_printPage, &frmAutoPrintGraf1::setFileLine);

    // The settings dialog, while it is open, shows the auto-print mark.
    connect(m_autoPrint, &DailyAutoPrint::markChanged, this, [this](bool armed) {
        if (m_frmSettings)
            m_frmSettings->showAutoPrintMark(armed);
    });
}

void frmMain::buildMenus()
{
    auto item = [this](QMenu *menu, const char *name, const QString &caption, auto handler) {
        QAction *action = menu->addAction(caption);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    auto separator = [](QMenu *menu, const char *name) {
        menu->addSeparator()->setObjectName(QLatin1String(name));
    };

    QMenu *settings = menuBar()->addMenu(QStringLiteral("&Settings"));
    settings->setObjectName(QStringLiteral("mnuPodesavanja"));
    item(settings, "mnuPodesavanjaOcitavanje", QStringLiteral("&Basic"),
         &frmMain::mnuPodesavanjaOcitavanje);
    separator(settings, "mnuPodesavanjaBar0");
    item(settings, "mnuPodesavanjaPanel1", QStringLiteral("Panel&1"),
         &frmMain::mnuPodesavanjaPanel1);
    // Only one panel is carried; the other three entries stay disabled.
    for (const char *name :
         {"mnuPodesavanjaPanel2", "mnuPodesavanjaPanel3", "mnuPodesavanjaPanel4"}) {
        QString caption = QString::fromLatin1(name).right(6);
        QAction *action = settings->addAction(caption.insert(5, QLatin1Char('&')));
        action->setObjectName(QLatin1String(name));
    }
    separator(settings, "mnuPodesavanjaBar2");
    item(settings, "mnuPodesavanjaPrintera", QStringLiteral("&Printer"),
         &frmMain::mnuPodesavanjaPrintera);
    item(settings, "mnuPodesavanjaMqtt", QStringLiteral("&MQTT..."), &frmMain::mnuPodesavanjaMqtt);
    item(settings, "mnuPodesavanjaAlarmi", QStringLiteral("&Alarms..."),
         &frmMain::mnuPodesavanjaAlarmi);
    separator(settings, "mnuTimerBar0");

    QMenu *help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    item(help, "mnuHelpHelp1", QStringLiteral("Help&1"), &frmMain::mnuHelpHelp1)
        ->setShortcut(QKeySequence::HelpContents);
    item(help, "mnuHelpAbout", QStringLiteral("&About"), &frmMain::mnuHelpAbout);

    QMenu *timer = menuBar()->addMenu(QStringLiteral("&Timer"));
    timer->setObjectName(QStringLiteral("mnuTimer"));
    // The check mark shows which of the two is in force.
    m_timerActions = new QActionGroup(this);
    m_timerActions->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    for (QAction *action :
         {item(timer, "mnuStartTimer", QStringLiteral("&Start"), &frmMain::mnuStartTimer),
          item(timer, "mnuStopTimer", QStringLiteral("St&op"), &frmMain::mnuStopTimer)}) {
        action->setCheckable(true);
        m_timerActions->addAction(action);
    }
    separator(timer, "mnuTimerBar1");
    // A reading cycle now rather than at the end of the sampling time.
    item(timer, "mnuReadNow", QStringLiteral("Read &now"), [this] {
        m_scheduler.readNow();
    })->setShortcut(QKeySequence(Qt::Key_F5));

    QMenu *graph = menuBar()->addMenu(QStringLiteral("&Graph"));
    graph->setObjectName(QStringLiteral("mnuGraph"));
    item(graph, "mnuViewSaved", QStringLiteral("&View saved"), &frmMain::mnuViewSaved);
    item(graph, "mnuPrintGraph", QStringLiteral("&Print Graph"), &frmMain::mnuPrintGraph)
        ->setShortcut(QKeySequence::Print);
    item(graph, "mnuSaveImage", QStringLiteral("Save as &image..."), &frmMain::mnuSaveImage);
    item(graph, "mnuRange", QStringLiteral("&Range..."), &frmMain::mnuRange);
    item(graph, "mnuReport", QStringLiteral("Rep&ort..."), &frmMain::mnuReport);

    QMenu *alarms = menuBar()->addMenu(QStringLiteral("&Alarms"));
    alarms->setObjectName(QStringLiteral("mnuAlarms"));
    item(alarms, "mnuAlarmsAcknowledge", QStringLiteral("&Acknowledge all"),
         &frmMain::mnuAlarmsAcknowledge)
        ->setShortcut(QKeySequence(Qt::Key_F9));
    item(alarms, "mnuAlarmsSilence", QStringLiteral("&Silence"), &frmMain::mnuAlarmsSilence)
        ->setShortcut(QKeySequence(Qt::Key_F8));
    item(alarms, "mnuAlarmsList", QStringLiteral("Alarm &list..."), &frmMain::mnuAlarmsList)
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));

    // Ending the program from the keyboard: the same as closing the window.
    auto *quit = new QAction(QStringLiteral("Quit"), this);
    quit->setObjectName(QStringLiteral("actQuit"));
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(quit, &QAction::triggered, this, &QWidget::close);
    addAction(quit);
}

QAction *frmMain::menuAction(const QString &objectName) const
{
    return findChild<QAction *>(objectName);
}

void frmMain::load()
{
    setWindowTitle(QStringLiteral("QuenovarS: ") + m_context.paths.exeName());
    menuAction(QStringLiteral("mnuPodesavanjaOcitavanje"))->setText(QStringLiteral("&Basic"));

    // The settings first: the legend and the labels are on the windows, and
    // the scheduler armed, before the panel's port is opened.
    LoadSettings();
    m_panel1->load();
    startPublishing();
    m_autoPrint->load();
    m_alarms->load(m_context.clock.now());
    m_alarmsLoaded = true;
    publishAlarmList();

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

void frmMain::LoadSettings()
{
    m_chart = ChartSettings::load(m_context.paths.windowIniPath(QStringLiteral("Chart")));
    const QString path = m_context.paths.settingsPath();
    const Outcome loaded = SettingsFile::load(path, m_settings);
    m_statusLine.setDetail(StatusLine::Detail::SettingsFile,
                           SettingsFileReader::notUsedNote(path, loaded));
    applySettings();
}

bool frmMain::saveSettings(const BasicSettings &record)
{
    m_settings = record;
    const Outcome saved = SettingsFile::save(m_context.paths.settingsPath(), m_settings);
    if (saved.ok)
        LoadSettings();
    else
        reportUnsavedSettings(saved);
    // Sampling goes on while the dialog is open, so a sampling time of 0
    // saved is where it stops: "If it is zero then there is no sampling".
    if (m_settings.STime <= 0)
        stopSampling();
    return saved.ok;
}

void frmMain::reportUnsavedSettings(const Outcome &saved)
{
    MessageBoxes::Request box;
    box.title = QStringLiteral("Settings not saved");
    box.text = QStringLiteral("The settings could not be written to %1:\n%2\n\n"
                              "They are in use until the program ends, but will be lost "
                              "then unless saved again.")
                   .arg(m_context.paths.settingsPath(), saved.reason);
    box.icon = MessageBoxes::Icon::Critical;
    m_context.messageBoxes.show(box);
    applySettings();
}

void frmMain::saveUnit(const QString &unit)
{
    if (unit == m_chart.unit)
        return;
    m_chart.unit = unit;
    const QString path = m_context.paths.windowIniPath(QStringLiteral("Chart"));
    const Outcome saved = m_chart.save(path);
    if (!saved.ok)
        m_statusLine.reportOutcome(
            QStringLiteral("Unit not saved: a restart will forget it"), false,
            QDir::toNativeSeparators(path) + QStringLiteral(": ") + saved.reason);
    applySettings();
}

void frmMain::applySettings()
{
    m_graf1->setLegend(m_settings.LegendaGraf[1]);
    m_printPage->setLegend(m_settings.LegendaGraf[1]);
    m_graf1->setUnit(m_chart.unit);
    m_printPage->setUnit(m_chart.unit);
    m_scheduler.setSTime(m_settings.STime);
    m_graf1->setSamplingPeriod(m_scheduler.periodSeconds());
    if (m_settings.STime > 0)
        m_scheduler.arm(qint16(m_settings.STime - 5));
    m_panel1->setNaziv(1, m_settings.Naziv1);
    m_panel1->setNaziv(2, m_settings.Naziv2);
    m_panel1->setNaziv(3, m_settings.Naziv3);
    m_panel1->setNaziv(4, m_settings.Naziv4);
    showSamplingState();
}

frmHelp *frmMain::help() const
{
    return m_help.data();
}

frmSettings *frmMain::settingsDialog() const
{
    return m_frmSettings.data();
}

frmMqtt *frmMain::mqttDialog() const
{
    return m_frmMqtt.data();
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
    m_scheduler.stop();
    event->accept();
    QCoreApplication::quit();
}

void frmMain::mnuPodesavanjaOcitavanje()
{
    if (!m_frmSettings) {
        // Modal to this window only: sampling goes on behind it. The dialog
        // edits its own copy of the record until it is saved.
        m_frmSettings = new frmSettings(m_context.messageBoxes, this);
        // Saved: the record is written and applied, which restarts the
        // scheduler when there is a sampling time and stops it when there is
        // none.
        connect(m_frmSettings, &frmSettings::saved, this, &frmMain::saveSettings);
        connect(m_frmSettings, &frmSettings::unitSaved, this, &frmMain::saveUnit);
        // Closed through its frame it is gone (the next use makes a new one),
        // sampling goes on, whatever the sampling time, and the auto-print
        // may fire again.
        connect(m_frmSettings, &frmSettings::closedThroughFrame, this, [this]() {
            startSampling();
            m_frmSettings = nullptr;
            m_autoPrint->arm();
        });
        m_frmSettings->load(m_settings, m_chart.unit);
        m_autoPrint->followDay();
        m_frmSettings->showAutoPrintMark(m_autoPrint->mark().isArmed());
    }
    m_frmSettings->show();
    m_frmSettings->raise();
    m_frmSettings->activateWindow();
}

void frmMain::mnuPodesavanjaPanel1()
{
    m_panel1->showEditor();
}

void frmMain::mnuPodesavanjaPrintera()
{
    m_printCommands->printerDialog(this);
}

void frmMain::mnuPodesavanjaMqtt()
{
    if (!m_frmMqtt) {
        const QString path = m_context.paths.windowIniPath(QStringLiteral("Mqtt"));
        const MqttSettingsFile::Loaded loaded =
            MqttSettingsFile::load(path, QSysInfo::machineHostName());
        QStringList problems = loaded.problems;
        for (const QString &more : {loaded.warning, MqttSettingsFile::note(path, loaded)})
            if (!more.isEmpty())
                problems << more;
        m_frmMqtt = new frmMqtt(this);
        m_frmMqtt->setAttribute(Qt::WA_DeleteOnClose);
        m_frmMqtt->load(loaded.settings, problems);
        connect(m_frmMqtt, &frmMqtt::saved, this, [this, path](const MqttSettings &edited) {
            const Outcome saved = MqttSettingsFile::save(path, edited);
            if (!saved.ok) {
                m_frmMqtt->showSaveFailure(saved.reason);
                return;
            }
            m_frmMqtt->accept();
            startPublishing();
        });
    }
    m_frmMqtt->show();
    m_frmMqtt->raise();
    m_frmMqtt->activateWindow();
}

void frmMain::mnuHelpHelp1()
{
    if (!m_help)
        m_help = new frmHelp();
    m_help->show();
    m_help->raise();
}

void frmMain::mnuHelpAbout()
{
    auto *about = new frmAbout(AboutFacts::gather(m_context.paths, BuildInfo::version()), this);
    about->open();
}

void frmMain::mnuStartTimer()
{
    startSampling();
}

void frmMain::mnuStopTimer()
{
    stopSampling();
}

void frmMain::mnuViewSaved()
{
    m_graf1->viewSaved();
}

void frmMain::mnuPrintGraph()
{
    m_printCommands->manualPrint();
}

void frmMain::mnuSaveImage()
{
    m_saveImage->run(m_settings.LegendaGraf[1], this, m_alarmList);
}

void frmMain::printAutomatically()
{
    // The print waits with events running; until it is out, this window takes
    // no command. A dialog the operator has open keeps it as it was.
    const bool wasEnabled = isEnabled();
    setEnabled(false);
    // The daily print is of today: a saved day left open gives way to it.
    m_graf1->backToToday();
    m_printCommands->C_PrintGraf();
    reportOnSchedule();
    setEnabled(wasEnabled);
}

void frmMain::reportOnSchedule()
{
    const ScheduledReport::Loaded loaded =
        ScheduledReport::load(m_context.paths.windowIniPath(QStringLiteral("Report")));
    m_statusLine.setDetail(StatusReports::Detail::ReportFile, loaded.problem);
    const QString markPath = m_context.paths.windowIniPath(QStringLiteral("ReportDone"));
    const QDateTime now = m_context.clock.now();
    const auto due =
        ScheduledReport::due(loaded.period, now.date(), ScheduledReport::loadMark(markPath));
    if (!due)
        return;
    const ReportSetup setup = ReportSetup::load(m_context.paths, due->first, due->second, now);
    const PeriodReport::Result report = PeriodReport::make(setup.request);
    bool done = report.status == PeriodReport::Result::Status::NoDayFile;
    if (report.status == PeriodReport::Result::Status::Made)
        // A report that did not go out is tried again at the next daily print.
        done = m_printCommands->printWith(QStringLiteral("report"), [&](QPrinter &printer) {
            return ReportPage::print(printer, report, setup);
        });
    else
        m_statusLine.reportOutcome(
            QStringLiteral("Report of %1 not made").arg(ReportText::days(due->first, due->second)),
            false, report.message);
    if (!done)
        return;
    const Outcome marked = ScheduledReport::saveMark(markPath, due->second);
    if (!marked.ok)
        m_statusLine.reportOutcome(
            QStringLiteral("Report mark not saved: the report may go out again"), false,
            QDir::toNativeSeparators(markPath) + QStringLiteral(": ") + marked.reason);
}

void frmMain::startPublishing()
{
    const QString path = m_context.paths.windowIniPath(QStringLiteral("Mqtt"));
    MqttSettingsFile::Loaded loaded = MqttSettingsFile::load(path, QSysInfo::machineHostName());
    m_statusLine.setDetail(StatusLine::Detail::MqttFile, MqttSettingsFile::note(path, loaded));
    // Settings saved since: the link in use says "offline" and ends; the new
    // one takes up the same outbox, so no reading waiting in it is lost.
    delete m_mqtt;
    m_mqtt = nullptr;
    m_statusLine.setDetail(StatusLine::Detail::Mqtt, QString());
    // No file, or no host in it: nothing is published and nothing changes.
    if (!loaded.found || !loaded.settings.enabled())
        return;
    m_mqtt = new MqttPublisher(
        std::move(loaded),
        m_context.paths.inProgramFolder(m_context.paths.exeName() + QStringLiteral("MqttOutbox")),
        m_context.clock, m_statusLine, this);
    m_mqtt->start();
    publishAlarmList();
}

void frmMain::publishAlarmList()
{
    if (!m_mqtt || !m_alarmsLoaded)
        return;
    const std::vector<AlarmSummary> alarms = m_alarms->alarms();
    if (m_alarms->settings().watchesAnything() || !alarms.empty())
        m_mqtt->publishAlarms(AlarmMessage::alarms(alarms));
}

void frmMain::publishReading(const DailyLog::Reading &reading)
{
    if (!m_mqtt)
        return;
    m_mqtt->publish(ReadingMessage::fromReading(
        reading.when, reading.temp, reading.given,
        {m_settings.Naziv1, m_settings.Naziv2, m_settings.Naziv3, m_settings.Naziv4},
        m_panel1->link().settings().Naziv));
}

void frmMain::startSampling()
{
    m_scheduler.start();
    showSamplingState();
}

void frmMain::stopSampling()
{
    m_scheduler.stop();
    showSamplingState();
}

void frmMain::showSamplingState()
{
    const bool running = m_scheduler.isRunning();
    menuAction(QStringLiteral("mnuStartTimer"))->setChecked(running);
    menuAction(QStringLiteral("mnuStopTimer"))->setChecked(!running);
    menuAction(QStringLiteral("mnuReadNow"))->setEnabled(running && m_scheduler.sTime() > 0);
    m_panel1->setSamplingStopped(!running);
    // While running, every tick writes the counter; stopped, the last
    // counter text would look like a frozen program.
    if (!running)
        m_panel1->setCounterText(
            m_scheduler.sTime() > 0
                ? QStringLiteral("Sampling stopped")
                : QStringLiteral("Sampling off (STime %1)").arg(m_scheduler.sTime()));
}

frmAlarms *frmMain::alarmList() const
{
    return m_frmAlarms;
}

void frmMain::judgeReading(const DailyLog::Reading &reading)
{
    m_alarms->cycle(reading.when, reading.temp, reading.given);
    // An alarm that goes on shows this reading too, not the one it began with.
    if (!m_alarms->alarms().empty())
        showAlarmLine();
}

void frmMain::judgeCycle()
{
    const PanelLink::CycleOutcome cycle = m_panel1->link().cycleOutcome();
    // Its reading was judged when its record was written.
    if (cycle.recorded)
        return;
    const QDateTime now = m_context.clock.now();
    if (cycle.portFailed)
        m_alarms->portFailed(now);
    else if (std::none_of(cycle.given.begin(), cycle.given.end(), [](bool given) { return given; }))
        m_alarms->panelSilent(now);
    else
        m_alarms->cycle(now, cycle.values, cycle.given);
}

void frmMain::showAlarms(const std::vector<AlarmEvent> &events)
{
    showAlarmLine();
    const std::vector<AlarmSummary> alarms = m_alarms->alarms();
    m_alarmSound->setOn(m_alarms->soundOn());
    // Every change once on the broker, through its outbox, then the list.
    if (m_mqtt)
        for (const AlarmEvent &event : events)
            m_mqtt->publishAlarmEvent(AlarmMessage::event(event));
    publishAlarmList();
    menuAction(QStringLiteral("mnuAlarmsSilence"))->setEnabled(m_alarms->soundOn());
    if (m_frmAlarms) {
        m_frmAlarms->setAlarms(alarms);
        m_frmAlarms->setSoundOn(m_alarms->soundOn());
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
    const std::vector<AlarmSummary> alarms = m_alarms->alarms();
    // Each value box: flashing while an alarm of its probe waits to be
    // acknowledged, in the alarm colour while one is active.
    for (int k = 1; k <= 4; ++k) {
        Panel1::ValueAlarm look = Panel1::ValueAlarm::None;
        for (const AlarmSummary &alarm : alarms) {
            if (alarm.source != AlarmSource::probe(k - 1))
                continue;
            if (alarm.state != AlarmState::ActiveAcknowledged) {
                look = Panel1::ValueAlarm::Flashing;
                break;
            }
            look = Panel1::ValueAlarm::Steady;
        }
        m_panel1->setValueAlarm(k, look);
    }
    // The newest alarm in words, with the count of the others.
    QString line;
    QStringList all;
    if (const std::optional<AlarmSummary> newest = m_alarms->newest()) {
        line = AlarmDescription::line(*newest);
        if (alarms.size() > 1)
            line += QStringLiteral(" (+%1 more)").arg(alarms.size() - 1);
    }
    for (const AlarmSummary &alarm : alarms)
        all << AlarmDescription::line(alarm) + QStringLiteral(" (") +
                   AlarmText::state(alarm.state) + QLatin1Char(')');
    const bool waiting = std::any_of(alarms.begin(), alarms.end(), [](const AlarmSummary &a) {
        return a.state != AlarmState::ActiveAcknowledged;
    });
    m_panel1->setAlarmLine(line, all.join(QLatin1Char('\n')), waiting);
}

void frmMain::showAlarmMarks()
{
    const QDate day = DayCaption::dayOf(m_graf1->currentFile());
    const std::vector<AlarmEvent> events =
        day.isValid() ? m_alarms->dayEvents(day) : std::vector<AlarmEvent>();
    const ChartMarks marks =
        AlarmMarks::of(m_alarms->settings(), events, day, m_context.clock.now());
    m_alarmList = AlarmMarks::printed(events);
    m_graf1->setMarks(marks);
    m_printPage->setMarks(marks);
    m_printPage->setAlarmList(m_alarmList);
}

void frmMain::mnuAlarmsAcknowledge()
{
    m_alarms->acknowledgeAll(m_context.clock.now());
}

void frmMain::mnuAlarmsSilence()
{
    m_alarms->silence(m_context.clock.now());
}

void frmMain::mnuAlarmsList()
{
    if (!m_frmAlarms) {
        m_frmAlarms = new frmAlarms(this);
        m_frmAlarms->setAttribute(Qt::WA_DeleteOnClose);
        connect(m_frmAlarms, &frmAlarms::acknowledgeAsked, this,
                [this](const QString &source, AlarmCondition condition) {
                    m_alarms->acknowledge(source, condition, m_context.clock.now());
                });
        connect(m_frmAlarms, &frmAlarms::acknowledgeAllAsked, this, &frmMain::mnuAlarmsAcknowledge);
        connect(m_frmAlarms, &frmAlarms::silenceAsked, this, &frmMain::mnuAlarmsSilence);
        m_frmAlarms->setAlarms(m_alarms->alarms());
        m_frmAlarms->setSoundOn(m_alarms->soundOn());
    }
    m_frmAlarms->show();
    m_frmAlarms->raise();
    m_frmAlarms->activateWindow();
}

frmAlarmSettings *frmMain::alarmSettingsDialog() const
{
    return m_frmAlarmSettings;
}

void frmMain::mnuPodesavanjaAlarmi()
{
    if (!m_frmAlarmSettings) {
        m_frmAlarmSettings = new frmAlarmSettings(m_alarms->settingsPath(), this);
        m_frmAlarmSettings->setAttribute(Qt::WA_DeleteOnClose);
        m_frmAlarmSettings->setLabels(
            {m_settings.Naziv1, m_settings.Naziv2, m_settings.Naziv3, m_settings.Naziv4});
        m_frmAlarmSettings->load(m_alarms->settings());
        connect(m_frmAlarmSettings, &frmAlarmSettings::saved, this,
                [this](const AlarmSettings &saved) {
                    m_alarms->setSettings(saved, m_context.clock.now());
                    showAlarmMarks();
                });
    }
    m_frmAlarmSettings->show();
    m_frmAlarmSettings->raise();
    m_frmAlarmSettings->activateWindow();
}

frmReport *frmMain::reportWindow() const
{
    return m_frmReport;
}

void frmMain::mnuReport()
{
    if (!m_frmReport) {
        m_frmReport = new frmReport(
            [this](const QDate &from, const QDate &to) {
                return ReportSetup::load(m_context.paths, from, to, m_context.clock.now());
            },
            m_context.clock.now().date(), this);
        m_frmReport->setAttribute(Qt::WA_DeleteOnClose);
        connect(m_frmReport, &frmReport::printAsked, this,
                [this](const PeriodReport::Result &report, const ReportSetup &setup) {
                    m_printCommands->printWith(QStringLiteral("report"), [&](QPrinter &printer) {
                        return ReportPage::print(printer, report, setup);
                    });
                });
        connect(m_frmReport, &frmReport::saveAsked, this,
                [this](const PeriodReport::Result &report, const ReportSetup &setup,
                       const QString &file) {
                    const Outcome saved = ReportPage::savePdf(file, report, setup);
                    if (!saved.ok)
                        m_context.messageBoxes.notSaved(QStringLiteral("Report not saved"),
                                                        saved.reason);
                });
    }
    m_frmReport->show();
    m_frmReport->raise();
    m_frmReport->activateWindow();
}

frmRange *frmMain::rangeWindow() const
{
    return m_frmRange;
}

void frmMain::mnuRange()
{
    if (!m_frmRange) {
        if (!m_summaries)
            m_summaries =
                std::make_shared<SummaryCache>(m_context.paths.logFolder(), m_context.clock);
        // The chart works its columns out on a thread of its own, and saving
        // or printing asks here on this one: one at a time.
        m_frmRange = new frmRange(
            [summaries = m_summaries,
             lock = std::make_shared<std::mutex>()](const QDate &day, DaySummary::Detail detail) {
                const std::lock_guard<std::mutex> held(*lock);
                return summaries->day(day, detail);
            },
            m_context.clock.now().date(), this);
        m_frmRange->setAttribute(Qt::WA_DeleteOnClose);
        m_frmRange->setUnit(m_chart.unit);
        m_frmRange->setNames(
            {m_settings.Naziv1, m_settings.Naziv2, m_settings.Naziv3, m_settings.Naziv4});
        m_frmRange->setMarks(AlarmMarks::of(m_alarms->settings(), {}, {}, m_context.clock.now()));
        connect(m_frmRange, &frmRange::printAsked, this, [this] {
            m_printCommands->printWith(QStringLiteral("range"), [this](QPrinter &printer) {
                return m_frmRange && m_frmRange->print(printer);
            });
        });
        connect(m_frmRange, &frmRange::saveFailed, this, [this](const QString &reason) {
            m_context.messageBoxes.notSaved(QStringLiteral("Image not saved"), reason);
        });
    }
    m_frmRange->show();
    m_frmRange->raise();
    m_frmRange->activateWindow();
}
