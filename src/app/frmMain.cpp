#include "app/frmMain.h"

#include "app/frmSettings.h"
#include "core/Clock.h"
#include "core/MessageBoxes.h"
#include "core/SettingsFile.h"
#include "graph/Graf1.h"
#include "help/frmHelp.h"
#include "panel/Panel1.h"
#include "panel/PanelLink.h"
#include "print/AutoPrintCheck.h"
#include "print/PrintCommands.h"
#include "print/frmAutoPrintGraf1.h"
#include "ui/ScreenPlacement.h"
#include "ui/Twips.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStatusBar>

namespace {
constexpr int MainWidthTwips = 19515;
constexpr int MainHeightTwips = 10650;
constexpr int StatusBarHeightTwips = 270;
} // namespace

frmMain::frmMain(const AppContext &context, PortFactory makePort, QWidget *parent)
    : QMainWindow(parent), m_context(context), m_makePort(std::move(makePort)),
      m_scheduler(context.clock)
{
    setObjectName(QStringLiteral("frmMain"));
    m_mdi = new QMdiArea(this);
    m_mdi->setBackground(Qt::black);
    setCentralWidget(m_mdi);
    setStyleSheet(QStringLiteral("QMainWindow { background: black; }"));

    // An empty bar docked at the bottom; nothing writes to it.
    m_sbStatusBar = new QStatusBar(this);
    m_sbStatusBar->setObjectName(QStringLiteral("sbStatusBar"));
    m_sbStatusBar->setFixedHeight(Twips::toPixels(StatusBarHeightTwips, this));
    setStatusBar(static_cast<QStatusBar *>(m_sbStatusBar));

    buildMenus();

    connect(&m_scheduler, &ReadingScheduler::counterTextChanged, this,
            [this](const QString &text) { panel1().setCounterText(text); });
    connect(&m_scheduler, &ReadingScheduler::requestValue, this,
            [this](int n) { panel1().SendRequest(n); });
    connect(&m_scheduler, &ReadingScheduler::endOfCycle, this, &frmMain::autoPrintCheck);

    m_printCommands = new PrintCommands(
        m_context, [this]() -> frmAutoPrintGraf1 & { return printPage(); }, this);
    // Every print outcome, done or failed, goes to the panel's status line.
    connect(m_printCommands, &PrintCommands::printReported, this,
            [this](const QString &text, bool ok) {
                panel1().link().statusLine().reportOutcome(text, ok);
            });

    resize(Twips::size(MainWidthTwips, MainHeightTwips, this));
}

frmMain::~frmMain()
{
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

    QMenu *settings = menuBar()->addMenu(QStringLiteral("Settings"));
    settings->setObjectName(QStringLiteral("mnuPodesavanja"));
    item(settings, "mnuPodesavanjaOcitavanje", QStringLiteral("Basic"),
         &frmMain::mnuPodesavanjaOcitavanje);
    separator(settings, "mnuPodesavanjaBar0");
    item(settings, "mnuPodesavanjaPanel1", QStringLiteral("Panel1"),
         &frmMain::mnuPodesavanjaPanel1);
    // Only one panel is carried; the other three entries stay disabled.
    for (const char *name :
         {"mnuPodesavanjaPanel2", "mnuPodesavanjaPanel3", "mnuPodesavanjaPanel4"}) {
        QAction *action = settings->addAction(QString::fromLatin1(name).right(6));
        action->setObjectName(QLatin1String(name));
    }
    separator(settings, "mnuPodesavanjaBar2");
    item(settings, "mnuPodesavanjaPrintera", QStringLiteral("Printer"),
         &frmMain::mnuPodesavanjaPrintera);
    separator(settings, "mnuTimerBar0");

    QMenu *help = menuBar()->addMenu(QStringLiteral("Help"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    item(help, "mnuHelpHelp1", QStringLiteral("Help1"), &frmMain::mnuHelpHelp1);

    QMenu *timer = menuBar()->addMenu(QStringLiteral("Timer"));
    timer->setObjectName(QStringLiteral("mnuTimer"));
    item(timer, "mnuStartTimer", QStringLiteral("Start"), &frmMain::mnuStartTimer);
    item(timer, "mnuStopTimer", QStringLiteral("Stop"), &frmMain::mnuStopTimer);

    QMenu *graph = menuBar()->addMenu(QStringLiteral("Graph"));
    graph->setObjectName(QStringLiteral("mnuGraph"));
    item(graph, "mnuViewSaved", QStringLiteral("View saved"), &frmMain::mnuViewSaved);
    item(graph, "mnuPrintGraph", QStringLiteral("Print Graph"), &frmMain::mnuPrintGraph);
}

QAction *frmMain::menuAction(const QString &objectName) const
{
    return findChild<QAction *>(objectName);
}

void frmMain::load()
{
    setWindowTitle(QStringLiteral("QuenovarS: ") + m_context.paths.exeName());
    menuAction(QStringLiteral("mnuPodesavanjaOcitavanje"))->setText(QStringLiteral("Basic"));

    LoadSettings();

    placeChild(&panel1(), 0, 50);
    panel1().show();
    placeChild(&graf1(), 2060, 0);
    graf1().show();

    for (const char *name :
         {"mnuPodesavanjaPanel2", "mnuPodesavanjaPanel3", "mnuPodesavanjaPanel4"})
        menuAction(QLatin1String(name))->setEnabled(false);

    ScreenPlacement::centre(*this);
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
    if (saved.ok) {
        LoadSettings();
        return true;
    }
    MessageBoxes::Request box;
    box.title = QStringLiteral("Settings not saved");
    box.text = QStringLiteral("The settings could not be written to %1:\n%2\n\n"
                              "They are in use until the program ends, but will be lost "
                              "then unless saved again.")
                   .arg(m_context.paths.settingsPath(), saved.reason);
    box.icon = MessageBoxes::Icon::Critical;
    m_context.messageBoxes.show(box);
    applySettings();
    return false;
}

void frmMain::applySettings()
{
    graf1().setLegend(m_settings.LegendaGraf[1]);
    printPage().setLegend(m_settings.LegendaGraf[1]);
    m_scheduler.setSTime(m_settings.STime);
    if (m_settings.STime > 0)
        m_scheduler.arm(qint16(m_settings.STime - 5));
    Panel1 &panel = panel1();
    panel.setNaziv(1, m_settings.Naziv1);
    panel.setNaziv(2, m_settings.Naziv2);
    panel.setNaziv(3, m_settings.Naziv3);
    panel.setNaziv(4, m_settings.Naziv4);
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
        m_panel1 = new Panel1(m_context, m_makePort);
        m_creationOrder.append(QStringLiteral("Panel1"));
        addChild(m_panel1, Panel1::WidthTwips, Panel1::HeightTwips);
        connect(m_panel1, &Panel1::logWritten, this,
                [this](const QString &folder, const QString &path) {
                    graf1().setLogFolder(folder);
                    graf1().setCurrentFile(path);
                    graf1().refreshCurrentFile();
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
        // scheduler when there is a sampling time.
        connect(m_frmSettings, &frmSettings::saved, this, [this](const BasicSettings &record) {
            saveSettings(record);
            setEnabled(true);
        });
        // Closed through its frame it is gone (the next use makes a new one)
        // and sampling goes on, whatever the sampling time.
        connect(m_frmSettings, &frmSettings::closedThroughFrame, this, [this]() {
            m_scheduler.start();
            setEnabled(true);
            m_frmSettings = nullptr;
        });
        // Load step: this window stays disabled while the dialog is in use.
        setEnabled(false);
        m_frmSettings->load(m_settings);
    }
    return *m_frmSettings;
}

frmSettings *frmMain::existingSettingsDialog() const
{
    return m_frmSettings.data();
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
    m_scheduler.stop();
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
    m_scheduler.start();
}

void frmMain::mnuStopTimer()
{
    m_scheduler.stop();
}

void frmMain::mnuViewSaved()
{
    graf1().viewSaved();
}

void frmMain::mnuPrintGraph()
{
    m_printCommands->manualPrint();
}

void frmMain::autoPrintCheck(const QString &hhmm)
{
    const QDate today = m_context.clock.now().date();
    if (m_frmSettings)
        m_frmSettings->autoPrintNewDay(today);
    if (!AutoPrintCheck::timeReached(m_settings.VremeAutoPrinta, hhmm))
        return;
    // The mark lives in the settings dialog; looking at it creates the dialog,
    // hidden, and its load step disables this window until the print is done.
    QPointer<frmSettings> dialog = &settingsDialog();
    if (!dialog->autoPrintArmed())
        return;
    m_printCommands->C_PrintGraf();
    if (dialog)
        dialog->setAutoPrintPrinted(today);
    setEnabled(true);
}
