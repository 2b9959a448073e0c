#pragma once

#include "alarm/AlarmEvent.h"
#include "core/AppContext.h"
#include "core/BasicSettings.h"
#include "core/ChartSettings.h"
#include "core/Outcome.h"
#include "core/StatusLine.h"
#include "log/DailyLog.h"
#include "panel/BytePort.h"
#include "panel/PanelLink.h"
#include "station/AlarmLooks.h"
#include "station/ReadingScheduler.h"

#include <QObject>
#include <memory>
#include <vector>

class AlarmMonitor;
class DailyAutoPrint;
class MqttPublisher;
class StationPrinter;
struct AlarmSettings;

// The logger itself, with or without a window: the settings, the status line,
// the reading scheduler, the panel's link and its day log, the alarms,
// publishing to the broker, the daily auto-print and the scheduled report.
// It reads what it is told to and says what changed by its signals; whoever
// shows it (the main window, or nobody in the service) only paints that and
// forwards the operator's commands.
//
// Start-up, in this order: the constructor makes the parts and wires them;
// load() reads the basic and chart settings and arms the scheduler, loads the
// panel (its settings file, then the port after its short wait), starts
// publishing, takes the auto-print mark and the alarms' state. stop() ends it
// in the order that loses nothing: no further request, the alarm changes the
// journal still keeps get their last try, then the broker is told the logger
// is offline.
class Station : public QObject
{
    Q_OBJECT
public:
    // What it says on the tooltip itself: a basic settings file, a broker
    // settings file or a report settings file that could not be used.
    static inline const StatusKey SettingsFileDetail{QStringLiteral("Station.settingsFile")};
    static inline const StatusKey MqttFileDetail{QStringLiteral("Station.mqttFile")};
    static inline const StatusKey ReportFileDetail{QStringLiteral("Station.reportFile")};

    // `makePort` makes the panel's serial port; without one it cannot open.
    Station(const AppContext &context, const PortFactory &makePort, QObject *parent = nullptr);
    ~Station() override;

    void load();
    void stop();

    // Reads the basic and chart settings (defaults on any failure) and
    // applies them.
    void LoadSettings();
    // Replaces the record, writes the file and applies it. When the file
    // cannot be written the record stays in memory and is applied as it is,
    // and the outcome says why. A sampling time of 0 (or below) stops
    // sampling.
    Outcome saveSettings(const BasicSettings &record);
    // The chart's unit: written to its own file and applied.
    void saveUnit(const QString &unit);

    // Every start and stop of sampling goes through these, so that whoever
    // shows whether it runs always knows.
    void startSampling();
    void stopSampling();
    bool isSampling() const { return m_scheduler.isRunning(); }
    // A reading cycle now rather than at the end of the sampling time.
    void readNow();
    // What the counter shows: the scheduler's count while sampling runs,
    // why not when it does not.
    QString counterText() const { return m_counterText; }

    void acknowledgeAll();
    void acknowledge(const QString &source, AlarmCondition condition);
    void silence();
    // The alarm settings just saved: watched by at once.
    void setAlarmSettings(const AlarmSettings &settings);
    // The alarms as a window paints them.
    AlarmLooks alarmLooks() const;

    // Puts publishing as quenovarsMqtt.ini now says: a link in use says
    // "offline" and ends; the new one takes up the same outbox.
    void startPublishing();

    // Who prints the daily chart and the scheduled report; none: nothing is
    // printed and the status line says so.
    void setPrinter(StationPrinter *printer) { m_printer = printer; }

    const AppContext &context() const { return m_context; }
    const BasicSettings &settings() const { return m_settings; }
    const ChartSettings &chart() const { return m_chart; }
    StatusLine &statusLine() { return m_statusLine; }
    ReadingScheduler &scheduler() { return m_scheduler; }
    PanelLink &link() { return *m_link; }
    AlarmMonitor &alarms() const { return *m_alarms; }
    DailyAutoPrint &autoPrint() const { return *m_autoPrint; }
    // Null while quenovarsMqtt.ini is missing or names no host.
    MqttPublisher *mqttPublisher() const { return m_mqtt; }

signals:
    // The basic or chart settings were (re)applied: labels, legend, unit and
    // the sampling time may have changed.
    void settingsApplied();
    void samplingChanged(bool running);
    void counterTextChanged(const QString &text);
    // A record was appended (or kept for later) to the day's file in
    // `logFolder`.
    void readingLogged(const QString &logFolder, const QString &filePath);
    // The alarms changed (the journal and the broker have the changes).
    void alarmsChanged(const std::vector<AlarmEvent> &events);
    // A reading moved what the alarm line shows, with no change of state.
    void alarmLooksChanged();
    // The daily auto-print starts and ends: nothing else may print meanwhile.
    void autoPrinting(bool busy);
    // What the status line shows changed.
    void statusChanged(const PanelStatus &shown);
    // Every tick of a running scheduler: the logger is alive and cycling.
    void heartbeat();

private:
    void applySettings();
    void showSamplingState();
    // The alarms judge each reading the moment its record is written, and
    // at the end of a cycle that made no record.
    void judgeReading(const DailyLog::Reading &reading);
    void judgeCycle();
    void alarmsMoved(const std::vector<AlarmEvent> &events);
    void publishAlarmList();
    void publishReading(const DailyLog::Reading &reading);
    void printAutomatically();
    // The weekly or monthly report, when one is due, beside the daily print.
    void reportOnSchedule();

    const AppContext &m_context;
    BasicSettings m_settings;
    ChartSettings m_chart;
    // Every part reports to it; it outlives them all.
    StatusLine m_statusLine;
    ReadingScheduler m_scheduler;
    std::unique_ptr<PanelLink> m_link;
    AlarmMonitor *m_alarms = nullptr;
    DailyAutoPrint *m_autoPrint = nullptr;
    MqttPublisher *m_mqtt = nullptr;
    StationPrinter *m_printer = nullptr;
    QString m_counterText;
    bool m_alarmsLoaded = false;
    bool m_stopped = false;
};
