#pragma once

#include "core/AppContext.h"
#include "core/BasicSettings.h"
#include "core/ChartSettings.h"
#include "core/Outcome.h"
#include "core/ReadingScheduler.h"
#include "core/StatusLine.h"
#include "log/DailyLog.h"
#include "panel/BytePort.h"

#include <QMainWindow>
#include <QPointer>
#include <memory>

class QAction;
class QActionGroup;
class QTimer;
class QMdiArea;
class QMdiSubWindow;
class Panel1;
class Graf1;
class frmAutoPrintGraf1;
class frmHelp;
class frmSettings;
class frmMqtt;
class PrintCommands;
class DailyAutoPrint;
class SaveImageCommand;
class MqttPublisher;
class AlarmMonitor;
class AlarmSound;
class frmAlarms;
class frmAlarmSettings;
class frmRange;
class frmReport;
class SummaryCache;
struct AlarmEvent;

// The main window: holds the panel and graph windows, carries the menus and
// the reading scheduler, and brings the whole program up in a fixed order.
// It only builds the parts, wires them and dispatches the menu commands; the
// work is done in the parts.
//
// Start-up, in this order: the constructor makes the window, its menus and
// then the parts (the graph window Graf1, the hidden print page, the panel
// window Panel1, the print commands, the daily auto-print, Save as image)
// and wires them;
// load() then sets the caption, applies the basic settings, loads the panel
// (its settings file, then the port after its short wait), starts
// publishing, takes the auto-print mark and places and shows the windows.
class frmMain : public QMainWindow
{
    Q_OBJECT
public:
    // `makePort` makes the panel's serial port; without one it cannot open.
    explicit frmMain(const AppContext &context, PortFactory makePort = {},
                     QWidget *parent = nullptr);
    ~frmMain() override;

    // Load step: caption, settings, the panel and its port, publishing, the
    // auto-print mark, then the panel and graph windows placed.
    void load();

    // Reads the basic settings file (defaults on any failure) and applies it.
    void LoadSettings();

    // Replaces the record, writes the file and applies it. When the file
    // cannot be written the operator is told, the record stays in memory and
    // is applied as it is; returns whether the file was written. A sampling
    // time of 0 (or below) stops sampling.
    bool saveSettings(const BasicSettings &record);
    // The chart's unit from "Basic": written to its own file and applied.
    void saveUnit(const QString &unit);

    // Shows the window in front of the others, out of the task bar when it
    // was minimised, and as large as it was (a maximised window stays so).
    void bringToFront();

    const BasicSettings &settings() const { return m_settings; }
    ReadingScheduler &scheduler() { return m_scheduler; }

    Graf1 &graf1() const { return *m_graf1; }
    frmAutoPrintGraf1 &printPage() const { return *m_printPage; }
    Panel1 &panel1() const { return *m_panel1; }
    PrintCommands &printCommands() const { return *m_printCommands; }
    DailyAutoPrint &autoPrint() const { return *m_autoPrint; }
    SaveImageCommand &saveImageCommand() const { return *m_saveImage; }
    // The help window and the settings dialog while they are open (menu
    // commands make them); null otherwise.
    frmHelp *help() const;
    frmSettings *settingsDialog() const;
    frmMqtt *mqttDialog() const;
    frmAlarmSettings *alarmSettingsDialog() const;
    frmRange *rangeWindow() const;
    frmReport *reportWindow() const;

    QAction *menuAction(const QString &objectName) const;

    // The alarms, their sound and their list (while it is open; null
    // otherwise).
    AlarmMonitor &alarms() const { return *m_alarms; }
    AlarmSound &alarmSound() const { return *m_alarmSound; }
    frmAlarms *alarmList() const;

    // Publishing to the plant's broker; null when quenovarsMqtt.ini is missing
    // or names no host.
    MqttPublisher *mqttPublisher() const { return m_mqtt; }

    // Where the window is now, as a restart puts it back: written a moment
    // after the operator has moved or sized it (not on closing, which saves
    // nothing).
    void saveWindowPlace();
    bool windowPlacePending() const;

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMenus();
    // Makes every part, in the order the program has always made them.
    void buildParts(const PortFactory &makePort);
    // Every connection between the parts, in one place.
    void wireParts();
    void applySettings();
    void reportUnsavedSettings(const Outcome &saved);
    void addChild(QWidget *child, int widthTwips, int heightTwips);
    void placeChild(QWidget *child, int topTwips, int leftTwips);
    // Sizes and places the panel and graph windows for the room there is.
    void layoutChildren();

    // Menu commands.
    void mnuPodesavanjaOcitavanje();
    void mnuPodesavanjaPanel1();
    void mnuPodesavanjaPrintera();
    // The MQTT settings dialog; its Save writes the file and publishing
    // starts again with it, no restart needed.
    void mnuPodesavanjaMqtt();
    // The alarms' settings; its Save writes quenovarsAlarms.ini and the
    // alarms are watched by it at once.
    void mnuPodesavanjaAlarmi();
    void mnuHelpHelp1();
    void mnuHelpAbout();
    void mnuStartTimer();
    void mnuStopTimer();
    void mnuViewSaved();
    void mnuPrintGraph();
    void mnuSaveImage();
    // Graph / Range...: many days at once, from the day summaries.
    void mnuRange();
    void mnuReport();
    void mnuAlarmsAcknowledge();
    void mnuAlarmsSilence();
    void mnuAlarmsList();

    // The alarms judge each reading as its record is written, and at the
    // end of a cycle that made no record: the values the panel gave, a cycle
    // without any reply, or a port that failed.
    void judgeReading(const DailyLog::Reading &reading);
    void judgeCycle();
    // The alarms changed (the journal has the changes): the value boxes, the
    // alarm line, the sound, the list, the chart and the printed page follow.
    void showAlarms(const std::vector<AlarmEvent> &events);
    // The value boxes and the alarm line, as the alarms stand now.
    void showAlarmLine();
    // The chart's limits and alarm stretches, and the printed page's list,
    // for the day the graph shows.
    void showAlarmMarks();
    // The broker's retained list of alarms, where alarms are watched (or one
    // is still open).
    void publishAlarmList();

    // The daily auto-print's print: no menu command may start while the page
    // is printed.
    void printAutomatically();
    // The weekly or monthly report, when one is due, beside the daily print.
    void reportOnSchedule();

    // Every reading on disk goes to the plant's broker, when one is set.
    // Called again, it puts publishing as quenovarsMqtt.ini now says.
    void startPublishing();
    void publishReading(const DailyLog::Reading &reading);

    // Every start and stop of sampling goes through these, so the Timer menu
    // and the panel window always show whether it runs.
    void startSampling();
    void stopSampling();
    void showSamplingState();

    const AppContext &m_context;
    BasicSettings m_settings;
    ChartSettings m_chart;
    ReadingScheduler m_scheduler;
    // The panel window shows it; every part reports to it.
    StatusLine m_statusLine;
    QMdiArea *m_mdi = nullptr;
    QWidget *m_sbStatusBar = nullptr;
    Graf1 *m_graf1 = nullptr;
    frmAutoPrintGraf1 *m_printPage = nullptr;
    Panel1 *m_panel1 = nullptr;
    PrintCommands *m_printCommands = nullptr;
    DailyAutoPrint *m_autoPrint = nullptr;
    SaveImageCommand *m_saveImage = nullptr;
    QPointer<frmHelp> m_help;
    QPointer<frmSettings> m_frmSettings;
    QPointer<frmMqtt> m_frmMqtt;
    AlarmMonitor *m_alarms = nullptr;
    AlarmSound *m_alarmSound = nullptr;
    QPointer<frmAlarms> m_frmAlarms;
    QPointer<frmAlarmSettings> m_frmAlarmSettings;
    QPointer<frmRange> m_frmRange;
    QPointer<frmReport> m_frmReport;
    std::shared_ptr<SummaryCache> m_summaries; // the days' summaries, made as asked for
    QString m_alarmList;                       // the printed page's list of the day's alarms
    bool m_alarmsLoaded = false;
    QActionGroup *m_timerActions = nullptr;
    MqttPublisher *m_mqtt = nullptr;
    bool m_fittedWithFrame = false;
    // The place a restart found in its file; the first showing keeps it.
    bool m_placeRestored = false;
    QTimer *m_placeTimer = nullptr;
};
