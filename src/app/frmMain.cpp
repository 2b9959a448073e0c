#include "app/frmMain.h"

#include "app/frmSettings.h"
#include "core/Clock.h"
#include "core/MessageBoxes.h"
#include "core/SettingsFile.h"
#include "graph/Graf1.h"
#include "graph/GrafChart.h"
#include "help/frmHelp.h"
#include "log/DailyLog.h"
#include "mqtt/MqttPublisher.h"
#include "mqtt/MqttSettingsFile.h"
#include "mqtt/ReadingMessage.h"
#include "panel/Panel1.h"
#include "panel/PanelLink.h"
#include "print/AutoPrintCheck.h"
#include "print/AutoPrintMarkFile.h"
#include "print/ChartImage.h"
#include "print/PrintCommands.h"
#include "print/frmAutoPrintGraf1.h"
#include "ui/DesignLayout.h"
#include "ui/ScreenPlacement.h"
#include "ui/Twips.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeySequence>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QSysInfo>

namespace {
constexpr int MainWidthTwips = 19515;
constexpr int MainHeightTwips = 10650;
constexpr int StatusBarHeightTwips = 270;
constexpr int PanelTopTwips = 0;
constexpr int PanelLeftTwips = 50;
constexpr int GrafTopTwips = 2060;
// The panel window shrinks rather than take more of the height than this.
constexpr double MaxPanelShareOfHeight = 0.3;
} // namespace

frmMain::frmMain(const AppContext &context, PortFactory makePort, QWidget *parent)
    : QMainWindow(parent), m_context(context), m_makePort(std::move(makePort)),
      m_scheduler(context.clock)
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
    m_sbStatusBar->setFixedHeight(Twips::toPixels(StatusBarHeightTwips, this));
    setStatusBar(static_cast<QStatusBar *>(m_sbStatusBar));

    buildMenus();
    showSamplingState();

    connect(&m_scheduler, &ReadingScheduler::counterTextChanged, this,
            [this](const QString &text) { panel1().setCounterText(text); });
    connect(&m_scheduler, &ReadingScheduler::requestValue, this,
            [this](int n) { panel1().SendRequest(n); });
    connect(&m_scheduler, &ReadingScheduler::endOfCycle, this, &frmMain::autoPrintCheck);

    m_printCommands = new PrintCommands(
        m_context, m_statusLine, [this]() -> frmAutoPrintGraf1 & { return printPage(); }, this);

    resize(Twips::size(MainWidthTwips, MainHeightTwips, this));
}

frmMain::~frmMain()
{
    // First, while the rest is whole: the broker is told the logger is
    // offline, and the link's thread ends.
    delete m_mqtt;
    m_mqtt = nullptr;
    if (m_help)
        delete m_help.data();
    if (m_frmSettings)
        delete m_frmSettings.data();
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
    separator(settings, "mnuTimerBar0");

    QMenu *help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    item(help, "mnuHelpHelp1", QStringLiteral("Help&1"), &frmMain::mnuHelpHelp1)
        ->setShortcut(QKeySequence::HelpContents);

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

    QMenu *graph = menuBar()->addMenu(QStringLiteral("&Graph"));
    graph->setObjectName(QStringLiteral("mnuGraph"));
    item(graph, "mnuViewSaved", QStringLiteral("&View saved"), &frmMain::mnuViewSaved);
    item(graph, "mnuPrintGraph", QStringLiteral("&Print Graph"), &frmMain::mnuPrintGraph)
        ->setShortcut(QKeySequence::Print);
    item(graph, "mnuSaveImage", QStringLiteral("Save as &image..."), &frmMain::mnuSaveImage);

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

    LoadSettings();
    startPublishing();
    m_autoPrintMark = AutoPrintMarkFile::load(m_context.paths.autoPrintMarkPath());
    followAutoPrintDay();

    placeChild(&panel1(), PanelTopTwips, PanelLeftTwips);
    panel1().show();
    placeChild(&graf1(), GrafTopTwips, 0);
    graf1().show();

    for (const char *name :
         {"mnuPodesavanjaPanel2", "mnuPodesavanjaPanel3", "mnuPodesavanjaPanel4"})
        menuAction(QLatin1String(name))->setEnabled(false);

    layoutChildren();
    // Never larger than the screen's free area, and wholly on it.
    ScreenPlacement::fitAndCentre(*this);
}

void frmMain::LoadSettings()
{
    SettingsFile::load(m_context.paths.settingsPath(), m_settings);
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

void frmMain::applySettings()
{
    graf1().setLegend(m_settings.LegendaGraf[1]);
    printPage().setLegend(m_settings.LegendaGraf[1]);
    m_scheduler.setSTime(m_settings.STime);
    graf1().setSamplingPeriod(m_scheduler.periodSeconds());
    if (m_settings.STime > 0)
        m_scheduler.arm(qint16(m_settings.STime - 5));
    Panel1 &panel = panel1();
    panel.setNaziv(1, m_settings.Naziv1);
    panel.setNaziv(2, m_settings.Naziv2);
    panel.setNaziv(3, m_settings.Naziv3);
    panel.setNaziv(4, m_settings.Naziv4);
    showSamplingState();
}

Graf1 &frmMain::graf1()
{
    if (!m_graf1) {
        m_graf1 = new Graf1(m_context);
        m_creationOrder.append(QStringLiteral("Graf1"));
        addChild(m_graf1, Graf1::WidthTwips, Graf1::HeightTwips);
        connect(m_graf1, &Graf1::printTableChanged, this,
                [this](const GrafData &table, int count) { printPage().setTable(table, count); });
        connect(m_graf1, &Graf1::printFileChanged, this,
                [this](const QString &path) { printPage().setFileLine(path); });
    }
    return *m_graf1;
}

frmAutoPrintGraf1 &frmMain::printPage()
{
    if (!m_printPage) {
        // A top-level page of its own, hidden until it is printed.
        m_printPage = new frmAutoPrintGraf1(m_context, this);
        m_printPage->setWindowFlag(Qt::Window);
        m_printPage->hide();
        m_creationOrder.append(QStringLiteral("frmAutoPrintGraf1"));
    }
    return *m_printPage;
}

Panel1 &frmMain::panel1()
{
    if (!m_panel1) {
        m_panel1 = new Panel1(m_context, m_statusLine, m_makePort);
        m_creationOrder.append(QStringLiteral("Panel1"));
        addChild(m_panel1, Panel1::WidthTwips, Panel1::HeightTwips);
        connect(m_panel1, &Panel1::logWritten, this,
                [this](const QString &folder, const QString &path) {
                    graf1().setLogFolder(folder);
                    graf1().setCurrentFile(path);
                    graf1().refreshCurrentFile();
                });
        connect(&m_panel1->link(), &PanelLink::readingOnDisk, this,
                [this](const DailyLog::Reading &reading) {
                    publishReading(reading.when, reading.temp, reading.given);
                });
        m_panel1->load();
    }
    return *m_panel1;
}

frmHelp &frmMain::help()
{
    if (!m_help) {
        m_help = new frmHelp();
        m_creationOrder.append(QStringLiteral("frmHelp"));
    }
    return *m_help;
}

frmSettings &frmMain::settingsDialog()
{
    if (!m_frmSettings) {
        m_frmSettings = new frmSettings(m_context.messageBoxes);
        // Saved: the record is written and applied, which restarts the
        // scheduler when there is a sampling time and stops it when there is
        // none. Until then sampling goes on with the record as it was: the
        // dialog edits its own copy.
        connect(m_frmSettings, &frmSettings::saved, this, [this](const BasicSettings &record) {
            saveSettings(record);
            setEnabled(true);
        });
        // Closed through its frame it is gone (the next use makes a new one),
        // sampling goes on, whatever the sampling time, and the auto-print
        // may fire again.
        connect(m_frmSettings, &frmSettings::closedThroughFrame, this, [this]() {
            startSampling();
            setEnabled(true);
            m_frmSettings = nullptr;
            armAutoPrintMark();
        });
        // Load step: this window stays disabled while the dialog is in use.
        setEnabled(false);
        m_frmSettings->load(m_settings);
        followAutoPrintDay();
        showAutoPrintMark();
    }
    return *m_frmSettings;
}

frmSettings *frmMain::existingSettingsDialog() const
{
    return m_frmSettings.data();
}

bool frmMain::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_mdi && event->type() == QEvent::Resize)
        layoutChildren();
    return QMainWindow::eventFilter(watched, event);
}

void frmMain::layoutChildren()
{
    // At its design size the window holds the panel and graph windows at
    // their own sizes and places. The graph window takes whatever the window
    // has more or less than that; the panel window keeps its size, or
    // shrinks as a whole when the room is too narrow for it, or too low to
    // leave the chart most of the height.
    const QSize room = m_mdi->size();
    const QSize designRoom(Twips::toPixels(MainWidthTwips, this),
                           Twips::toPixels(MainHeightTwips, this) -
                               Twips::toPixels(StatusBarHeightTwips, this) -
                               menuBar()->sizeHint().height());
    const int panelLeft = Twips::toPixels(PanelLeftTwips, this);
    const QSize panelDesign = Twips::size(Panel1::WidthTwips, Panel1::HeightTwips, this);
    const int grafTopDesign = Twips::toPixels(GrafTopTwips, this);
    const double factor = std::min(
        DesignLayout::fitFactor(QSize(room.width() - panelLeft, room.height()), panelDesign),
        room.height() * MaxPanelShareOfHeight / grafTopDesign);
    if (QWidget *sub = m_panel1 ? m_panel1->parentWidget() : nullptr) {
        sub->setGeometry(DesignLayout::scaled(panelLeft, factor),
                         Twips::toPixels(PanelTopTwips, this),
                         DesignLayout::scaled(panelDesign.width(), factor),
                         DesignLayout::scaled(panelDesign.height(), factor));
    }
    if (QWidget *sub = m_graf1 ? m_graf1->parentWidget() : nullptr) {
        const int top = DesignLayout::scaled(grafTopDesign, factor);
        const QSize design = Twips::size(Graf1::WidthTwips, Graf1::HeightTwips, this);
        sub->setGeometry(
            0, top, std::max(design.width() + room.width() - designRoom.width(), 0),
            std::max(design.height() + room.height() - designRoom.height() + grafTopDesign - top,
                     0));
    }
}

QMdiSubWindow *frmMain::addChild(QWidget *child, int widthTwips, int heightTwips)
{
    QMdiSubWindow *sub = m_mdi->addSubWindow(child, Qt::FramelessWindowHint);
    sub->setAttribute(Qt::WA_DeleteOnClose, false);
    sub->resize(Twips::size(widthTwips, heightTwips, this));
    sub->hide();
    return sub;
}

void frmMain::placeChild(QWidget *child, int topTwips, int leftTwips)
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(child->parentWidget()))
        sub->move(Twips::toPixels(leftTwips, this), Twips::toPixels(topTwips, this));
    if (auto *sub = qobject_cast<QMdiSubWindow *>(child->parentWidget()))
        sub->show();
    layoutChildren();
}

void frmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Its frame is known only now: fitted again, frame included.
    if (!m_fittedWithFrame) {
        m_fittedWithFrame = true;
        ScreenPlacement::fitAndCentre(*this);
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
    frmSettings &dialog = settingsDialog();
    dialog.show();
    dialog.raise();
    dialog.activateWindow();
}

void frmMain::mnuPodesavanjaPanel1()
{
    panel1().showEditor();
}

void frmMain::mnuPodesavanjaPrintera()
{
    m_printCommands->printerDialog(this);
}

void frmMain::mnuHelpHelp1()
{
    help().show();
    help().raise();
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
    graf1().viewSaved();
}

void frmMain::mnuPrintGraph()
{
    m_printCommands->manualPrint();
}

void frmMain::mnuSaveImage()
{
    Graf1 &graf = graf1();
    // Named after the day shown, beside the program's other files.
    const QString day = QFileInfo(graf.currentFile()).completeBaseName();
    const QString suggested =
        QDir(m_context.paths.programFolder())
            .filePath((day.isEmpty() || day == QLatin1String("4") ? QStringLiteral("chart") : day) +
                      QStringLiteral(".png"));
    const QString file = m_chooseImageFile
                             ? m_chooseImageFile(suggested)
                             : QFileDialog::getSaveFileName(
                                   this, QStringLiteral("Save as image"), suggested,
                                   QStringLiteral("PNG picture (*.png);;SVG picture (*.svg);;"
                                                  "PDF page (*.pdf)"));
    if (file.isEmpty())
        return;
    // What the chart shows: the whole day, or the window the bars chose.
    GrafData shown = graf.chtGraf1().data();
    shown.resizeSlots(graf.chtGraf1().recordCount());
    const ChartImage::Page page{graf.currentFile(), m_settings.LegendaGraf[1],
                                m_context.clock.now()};
    const Outcome saved = ChartImage::save(shown, file, graf.chtGraf1().size(), page);
    if (saved.ok)
        return;
    MessageBoxes::Request box;
    box.title = QStringLiteral("Image not saved");
    box.text = saved.reason;
    box.icon = MessageBoxes::Icon::Critical;
    m_context.messageBoxes.show(box);
}

void frmMain::autoPrintCheck(const QString &hhmm)
{
    followAutoPrintDay();
    if (!AutoPrintCheck::timeReached(m_settings.VremeAutoPrinta, hhmm) ||
        !m_autoPrintMark.isArmed())
        return;
    const QDate today = m_context.clock.now().date();
    // The print comes with the settings dialog at hand, made hidden if there
    // is none: its load step disables this window, so no menu command starts
    // in the middle of the print.
    QPointer<frmSettings> dialog = &settingsDialog();
    m_printCommands->C_PrintGraf();
    setAutoPrintPrinted(today);
    // A dialog the operator has open keeps this window as it left it.
    if (!dialog || !dialog->isVisible())
        setEnabled(true);
}

void frmMain::startPublishing()
{
    MqttSettingsFile::Loaded loaded = MqttSettingsFile::load(
        m_context.paths.windowIniPath(QStringLiteral("Mqtt")), QSysInfo::machineHostName());
    // No file, or no host in it: nothing is published and nothing changes.
    if (m_mqtt || !loaded.found || !loaded.settings.enabled())
        return;
    m_mqtt = new MqttPublisher(
        std::move(loaded),
        m_context.paths.inProgramFolder(m_context.paths.exeName() + QStringLiteral("MqttOutbox")),
        m_context.clock, m_statusLine, this);
    m_mqtt->start();
}

void frmMain::publishReading(const QDateTime &when, const std::array<float, 4> &temp,
                             const std::array<bool, 4> &given)
{
    if (!m_mqtt)
        return;
    ReadingMessage message;
    message.time = when;
    for (size_t k = 0; k < temp.size(); ++k) {
        if (given[k])
            message.values[k] = temp[k];
    }
    message.labels = {m_settings.Naziv1, m_settings.Naziv2, m_settings.Naziv3, m_settings.Naziv4};
    message.panel = panel1().link().settings().Naziv;
    m_mqtt->publish(message);
}

void frmMain::setAutoPrintPrinted(QDate day)
{
    m_autoPrintMark.setPrinted(day);
    showAutoPrintMark();
    saveAutoPrintMark();
}

void frmMain::followAutoPrintDay()
{
    if (m_autoPrintMark.newDay(m_context.clock.now().date()))
        showAutoPrintMark();
}

void frmMain::armAutoPrintMark()
{
    const bool hadDay = m_autoPrintMark.printedOn().isValid();
    m_autoPrintMark.arm();
    showAutoPrintMark();
    // The file must not hold back the next print after a restart either.
    if (hadDay || QFileInfo::exists(m_context.paths.autoPrintMarkPath()))
        saveAutoPrintMark();
}

void frmMain::showAutoPrintMark()
{
    if (m_frmSettings)
        m_frmSettings->showAutoPrintMark(m_autoPrintMark.isArmed());
}

void frmMain::saveAutoPrintMark()
{
    const QString path = m_context.paths.autoPrintMarkPath();
    const Outcome saved = AutoPrintMarkFile::save(path, m_autoPrintMark);
    if (!saved.ok)
        m_statusLine.reportOutcome(
            QStringLiteral("Auto-print day not saved: a restart may print it again"), false,
            QDir::toNativeSeparators(path) + QStringLiteral(": ") + saved.reason);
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
    // Before the settings are applied there is no panel window to tell.
    if (!m_panel1)
        return;
    m_panel1->setSamplingStopped(!running);
    // While running, every tick writes the counter; stopped, the last
    // counter text would look like a frozen program.
    if (!running)
        m_panel1->setCounterText(
            m_scheduler.sTime() > 0
                ? QStringLiteral("Sampling stopped")
                : QStringLiteral("Sampling off (STime %1)").arg(m_scheduler.sTime()));
}
