// The main window's menus and their commands, and the windows they make on
// first use.
#include "app/frmMain.h"

#include "alarm/AlarmMonitor.h"
#include "alarm/ui/frmAlarmSettings.h"
#include "alarm/ui/frmAlarms.h"
#include "app/AlarmMarks.h"
#include "app/BuildInfo.h"
#include "app/frmMqtt.h"
#include "app/frmSettings.h"
#include "core/Clock.h"
#include "core/MessageBoxes.h"
#include "graph/ui/Graf1.h"
#include "help/ui/frmAbout.h"
#include "help/ui/frmHelp.h"
#include "history/ReportSetup.h"
#include "history/SummaryCache.h"
#include "history/ui/ReportPage.h"
#include "history/ui/frmRange.h"
#include "history/ui/frmReport.h"
#include "mqtt/MqttSettingsFile.h"
#include "panel/ui/Panel1.h"
#include "print/DailyAutoPrint.h"
#include "print/ui/PrintCommands.h"
#include "print/ui/SaveImageCommand.h"
#include "station/Station.h"

#include <QActionGroup>
#include <QKeySequence>
#include <QMenuBar>
#include <QSysInfo>

#include <mutex>

namespace {
// The windows the menus open are made once and shown again while they are
// open: each command shows, raises and activates the one it has, made by
// `make` when there is none (gone once closed).
template <typename Window, typename Make> Window *showOnce(QPointer<Window> &window, Make make)
{
    // QPointer turns null once its window is destroyed. A window made with deletedOnClose is
    // therefore built anew after it closes, while one that is never deleted (frmHelp, or
    // frmSettings until its pointer is cleared) is just shown again.
    if (!window)
        window = make();
    // show() brings back a hidden window; raise() and activateWindow() put an already open one in
    // front.
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

// Gone when closed; the next use makes a new one.
template <typename Window> Window *deletedOnClose(Window *window)
{
    // Qt deletes the window when it closes, which nulls the QPointer that showOnce holds.
    window->setAttribute(Qt::WA_DeleteOnClose);
    return window;
}
} // namespace

// menuAction() finds actions by the object names set here, so load(), showSamplingState() and
// showAlarms() depend on these exact names.
void frmMain::buildMenus()
{
    // `handler` may be a member function pointer or a lambda. With `this` as the connection's
    // context, the link goes away with the window.
    auto item = [this](QMenu *menu, const char *name, const QString &caption, auto handler) {
        QAction *action = menu->addAction(caption);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    // Separators get object names too, so findChild can reach them like the actions.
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
        // right(6) of "mnuPodesavanjaPanel2" is "Panel2"; inserting '&' at 5 gives "Panel&2",
        // which matches "Panel&1". These three get no handler, and load() disables them.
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
    // HelpContents is the platform's standard help key.
    item(help, "mnuHelpHelp1", QStringLiteral("Help&1"), &frmMain::mnuHelpHelp1)
        ->setShortcut(QKeySequence::HelpContents);
    item(help, "mnuHelpAbout", QStringLiteral("&About"), &frmMain::mnuHelpAbout);

    QMenu *timer = menuBar()->addMenu(QStringLiteral("&Timer"));
    timer->setObjectName(QStringLiteral("mnuTimer"));
    // The check mark shows which of the two is in force.
    m_timerActions = new QActionGroup(this);
    // Checking one of the two unchecks the other. showSamplingState() sets both from the Station,
    // so a refused start still shows the true state.
    m_timerActions->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    // item() returns each action, so the pair can be made checkable and grouped in one loop.
    for (QAction *action : {item(timer, "mnuStartTimer", QStringLiteral("&Start"),
                                 [this] { m_station.startSampling(); }),
                            item(timer, "mnuStopTimer", QStringLiteral("St&op"),
                                 [this] { m_station.stopSampling(); })}) {
        action->setCheckable(true);
        m_timerActions->addAction(action);
    }
    separator(timer, "mnuTimerBar1");
    // A reading cycle now rather than at the end of the sampling time.
    item(timer, "mnuReadNow", QStringLiteral("Read &now"), [this] {
        // showSamplingState() enables this command only while sampling runs and sTime() is above
        // zero.
        m_station.readNow();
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
    item(alarms, "mnuAlarmsAcknowledge", QStringLiteral("&Acknowledge all"), [this] {
        m_station.acknowledgeAll();
    })->setShortcut(QKeySequence(Qt::Key_F9));
    item(alarms, "mnuAlarmsSilence", QStringLiteral("&Silence"), [this] {
        m_station.silence();
    })->setShortcut(QKeySequence(Qt::Key_F8));
    item(alarms, "mnuAlarmsList", QStringLiteral("Alarm &list..."), &frmMain::mnuAlarmsList)
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));

    // Ending the program from the keyboard: the same as closing the window.
    auto *quit = new QAction(QStringLiteral("Quit"), this);
    quit->setObjectName(QStringLiteral("actQuit"));
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    // close() goes through closeEvent(), which stops the scheduler and quits, exactly as closing
    // the window does.
    connect(quit, &QAction::triggered, this, &QWidget::close);
    // Added to the window, not to a menu, so the shortcut works although no menu lists Quit.
    addAction(quit);
}

QAction *frmMain::menuAction(const QString &objectName) const
{
    // findChild searches all descendants and returns null when no action has the name. Callers use
    // the result without a check, so every name passed in must be one that buildMenus() set.
    return findChild<QAction *>(objectName);
}

frmHelp *frmMain::help() const
{
    // The QPointer yields null once the window is gone. The same holds for the accessors below.
    return m_help;
}

frmSettings *frmMain::settingsDialog() const
{
    return m_frmSettings;
}

frmMqtt *frmMain::mqttDialog() const
{
    return m_frmMqtt;
}

frmAlarmSettings *frmMain::alarmSettingsDialog() const
{
    return m_frmAlarmSettings;
}

frmRange *frmMain::rangeWindow() const
{
    return m_frmRange;
}

frmReport *frmMain::reportWindow() const
{
    return m_frmReport;
}

frmAlarms *frmMain::alarmList() const
{
    return m_frmAlarms;
}

bool frmMain::saveSettings(const BasicSettings &record)
{
    // Called for frmSettings::saved, where the returned bool is not used; the message box is the
    // operator's only sign of a failure.
    const Outcome saved = m_station.saveSettings(record);
    if (!saved.ok) {
        MessageBoxes::Request box;
        box.title = QStringLiteral("Settings not saved");
        // %1 is filled with the settings file's path and %2 with the reason from the Station.
        box.text = QStringLiteral("The settings could not be written to %1:\n%2\n\n"
                                  "They are in use until the program ends, but will be lost "
                                  "then unless saved again.")
                       .arg(m_context.paths.settingsPath(), saved.reason);
        box.icon = MessageBoxes::Icon::Critical;
        m_context.messageBoxes.show(box);
    }
    return saved.ok;
}

void frmMain::saveUnit(const QString &unit)
{
    m_station.saveUnit(unit);
}

void frmMain::mnuPodesavanjaOcitavanje()
{
    // This dialog is not deleted on close. After a close through its frame only the pointer is
    // cleared, so the next command builds a fresh dialog.
    showOnce(m_frmSettings, [this] {
        // Modal to this window only: sampling goes on behind it. The dialog
        // edits its own copy of the record until it is saved.
        auto *dialog = new frmSettings(m_context.messageBoxes, this);
        // Saved: the record is written and applied, which restarts the
        // scheduler when there is a sampling time and stops it when there is
        // none.
        connect(dialog, &frmSettings::saved, this, &frmMain::saveSettings);
        connect(dialog, &frmSettings::unitSaved, this, &frmMain::saveUnit);
        // Closed through its frame it is gone (the next use makes a new one),
        // sampling goes on, whatever the sampling time, and the auto-print
        // may fire again.
        connect(dialog, &frmSettings::closedThroughFrame, this, [this]() {
            // Sampling restarts whatever the dialog's sampling time. Then the pointer is dropped,
            // and the auto-print is armed again.
            m_station.startSampling();
            m_frmSettings = nullptr;
            m_station.autoPrint().arm();
        });
        // The dialog starts from the Station's current record and unit. The mark is read after
        // followDay(), and later changes come through the markChanged connection made in
        // followStation().
        dialog->load(m_station.settings(), m_station.chart().unit);
        m_station.autoPrint().followDay();
        dialog->showAutoPrintMark(m_station.autoPrint().mark().isArmed());
        return dialog;
    });
}

void frmMain::mnuPodesavanjaPanel1()
{
    // The panel's own editor; only Panel1 has one.
    m_panel1->showEditor();
}

void frmMain::mnuPodesavanjaPrintera()
{
    // The printer choice is made in a dialog over this window.
    m_printCommands->printerDialog(this);
}

void frmMain::mnuPodesavanjaMqtt()
{
    showOnce(m_frmMqtt, [this] {
        // The same path is captured by the save handler, so Save writes the file that was loaded.
        const QString path = m_context.paths.windowIniPath(QStringLiteral("Mqtt"));
        const MqttSettingsFile::Loaded loaded =
            MqttSettingsFile::load(path, QSysInfo::machineHostName());
        // The dialog lists the load's problems first, then the warning and the note, each only
        // when it is not empty.
        QStringList problems = loaded.problems;
        for (const QString &more : {loaded.warning, MqttSettingsFile::note(path, loaded)})
            if (!more.isEmpty())
                problems << more;
        auto *dialog = deletedOnClose(new frmMqtt(this));
        dialog->load(loaded.settings, problems);
        // On failure the dialog stays open and shows the reason. Only a written file closes it and
        // starts publishing again.
        connect(dialog, &frmMqtt::saved, this, [this, dialog, path](const MqttSettings &edited) {
            const Outcome saved = MqttSettingsFile::save(path, edited);
            if (!saved.ok) {
                dialog->showSaveFailure(saved.reason);
                return;
            }
            dialog->accept();
            m_station.startPublishing();
        });
        return dialog;
    });
}

void frmMain::mnuPodesavanjaAlarmi()
{
    showOnce(m_frmAlarmSettings, [this] {
        // The dialog writes to the path the alarm monitor reads from.
        auto *dialog =
            deletedOnClose(new frmAlarmSettings(m_station.alarms().settingsPath(), this));
        const BasicSettings &settings = m_station.settings();
        // The labels are in the Station's order, Naziv1 to Naziv4.
        dialog->setLabels({settings.Naziv1, settings.Naziv2, settings.Naziv3, settings.Naziv4});
        dialog->load(m_station.alarms().settings());
        // The new settings apply at once. showAlarmMarks() then redraws the chart's and the print
        // page's marks from them.
        connect(dialog, &frmAlarmSettings::saved, this, [this](const AlarmSettings &saved) {
            m_station.setAlarmSettings(saved);
            showAlarmMarks();
        });
        return dialog;
    });
}

void frmMain::mnuHelpHelp1()
{
    // frmHelp has no parent. The main window's destructor deletes it when it is still there.
    showOnce(m_help, [] { return new frmHelp(); });
}

void frmMain::mnuHelpAbout()
{
    // A new About box each time, owned by this window. open() shows it window-modal and returns at
    // once.
    auto *about = new frmAbout(AboutFacts::gather(m_context.paths, BuildInfo::version()), this);
    about->open();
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
    // m_alarmList is the list that showAlarmMarks() last gave the print page, so the saved image
    // shows the same alarms.
    m_saveImage->run(m_station.settings().LegendaGraf[1], this, m_alarmList);
}

void frmMain::mnuAlarmsList()
{
    showOnce(m_frmAlarms, [this] {
        // Each request from the list goes straight to the Station. showAlarms() then refreshes
        // this list while it is open.
        auto *list = deletedOnClose(new frmAlarms(this));
        connect(list, &frmAlarms::acknowledgeAsked, this,
                [this](const QString &source, AlarmCondition condition) {
                    m_station.acknowledge(source, condition);
                });
        connect(list, &frmAlarms::acknowledgeAllAsked, &m_station, &Station::acknowledgeAll);
        connect(list, &frmAlarms::silenceAsked, &m_station, &Station::silence);
        // The list starts with the alarms and sound state as they stand now; later changes come
        // through showAlarms().
        list->setAlarms(m_station.alarms().alarms());
        list->setSoundOn(m_station.alarms().soundOn());
        return list;
    });
}

void frmMain::mnuReport()
{
    showOnce(m_frmReport, [this] {
        // The loader reads the clock at each call, so every report made is set up against the time
        // it is asked for.
        auto *report = deletedOnClose(new frmReport(
            [this](const QDate &from, const QDate &to) {
                return ReportSetup::load(m_context.paths, from, to, m_context.clock.now());
            },
            m_context.clock.now().date(), this));
        connect(report, &frmReport::printAsked, this,
                [this](const PeriodReport::Result &made, const ReportSetup &setup) {
                    // The report prints the same way as ServicePrinter::printReport, through the
                    // print commands' printer.
                    m_printCommands->printWith(QStringLiteral("report"), [&](QPrinter &printer) {
                        return ReportPage::print(printer, made, setup);
                    });
                });
        connect(report, &frmReport::saveAsked, this,
                [this](const PeriodReport::Result &made, const ReportSetup &setup,
                       const QString &file) {
                    // Only a failure is reported; a saved PDF says nothing.
                    const Outcome saved = ReportPage::savePdf(file, made, setup);
                    if (!saved.ok)
                        m_context.messageBoxes.notSaved(QStringLiteral("Report not saved"),
                                                        saved.reason);
                });
        return report;
    });
}

void frmMain::mnuRange()
{
    showOnce(m_frmRange, [this] {
        // The cache is made on the first Range command and kept afterwards. Each range window's
        // loader shares it through the shared_ptr.
        if (!m_summaries)
            m_summaries =
                std::make_shared<SummaryCache>(m_context.paths.logFolder(), m_context.clock);
        // The chart works its columns out on a thread of its own, and saving
        // or printing asks here on this one: one at a time.
        auto *range = deletedOnClose(new frmRange(
            [summaries = m_summaries,
             lock = std::make_shared<std::mutex>()](const QDate &day, DaySummary::Detail detail) {
                // Calls from the chart's thread and from this one take the same mutex, so the
                // cache serves one request at a time.
                const std::lock_guard<std::mutex> held(*lock);
                return summaries->day(day, detail);
            },
            m_context.clock.now().date(), this));
        const BasicSettings &settings = m_station.settings();
        range->setUnit(m_station.chart().unit);
        range->setNames({settings.Naziv1, settings.Naziv2, settings.Naziv3, settings.Naziv4});
        // The marks are built with no events and no day, from the alarm settings alone.
        range->setMarks(
            AlarmMarks::of(m_station.alarms().settings(), {}, {}, m_context.clock.now()));
        connect(range, &frmRange::printAsked, this, [this] {
            m_printCommands->printWith(QStringLiteral("range"), [this](QPrinter &printer) {
                // The print runs through m_frmRange. If that window is gone by then, the callback
                // returns false.
                return m_frmRange && m_frmRange->print(printer);
            });
        });
        connect(range, &frmRange::saveFailed, this, [this](const QString &reason) {
            // The range window reports a failed image save here, and the operator sees its reason.
            m_context.messageBoxes.notSaved(QStringLiteral("Image not saved"), reason);
        });
        return range;
    });
}
