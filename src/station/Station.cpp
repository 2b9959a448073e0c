#include "station/Station.h"

#include "alarm/AlarmMessage.h"
#include "alarm/AlarmMonitor.h"
#include "core/Clock.h"
#include "core/SettingsFile.h"
#include "core/SettingsFileReader.h"
#include "history/ReportText.h"
#include "history/ScheduledReport.h"
#include "mqtt/MqttPublisher.h"
#include "mqtt/MqttSettingsFile.h"
#include "mqtt/ReadingMessage.h"
#include "print/DailyAutoPrint.h"
#include "print/PrinterChoiceFile.h"
#include "station/StationPrinter.h"

#include <QCoreApplication>
#include <QDir>
#include <QSysInfo>

#include <algorithm>

Station::Station(const AppContext &context, const PortFactory &makePort, QObject *parent)
    : QObject(parent), m_context(context), m_scheduler(context.clock)
{
    m_statusLine.setClock(&m_context.clock);
    connect(&m_statusLine, &StatusLine::changed, this, &Station::statusChanged);
    // How the status line's tooltip reads, whoever reports first: the
    // device in use and the exchange with the panel, the replies and the
    // record set aside, each settings file that could not be used, the held
    // problems, then publishing, the daily print and the alarms.
    m_statusLine.setOrder({
        PanelLink::PortDetail,
        StatusLine::Exchange,
        PanelLink::UnrequestedDetail,
        PanelLink::SetAsideDetail,
        SettingsFileDetail,
        PanelLink::SettingsFileDetail,
        MqttFileDetail,
        PrinterChoiceFile::StatusDetail,
        DailyAutoPrint::MarkFileDetail,
        AlarmMonitor::SettingsFileDetail,
        ReportFileDetail,
        PanelLink::LogProblem,
        PanelLink::SettingsProblem,
        AlarmMonitor::JournalProblem,
        MqttPublisher::StateDetail,
        DailyAutoPrint::RanAheadDetail,
        AlarmMonitor::AlarmsDetail,
    });
    // Made here, loaded (settings file, port) by load().
    m_link = std::make_unique<PanelLink>(m_context, m_statusLine, makePort);
    m_autoPrint = new DailyAutoPrint(m_context.clock, m_statusLine,
                                     m_context.paths.autoPrintMarkPath(), this);
    // Made here, loaded (settings file, journal) by load().
    m_alarms = new AlarmMonitor(m_context.paths.alarmSettingsPath(),
                                m_context.paths.alarmJournalFolder(), m_statusLine, this);

    // The scheduler drives the panel and, at the end of each cycle, the
    // daily auto-print.
    connect(&m_scheduler, &ReadingScheduler::requestValue, m_link.get(), &PanelLink::SendRequest);
    connect(&m_scheduler, &ReadingScheduler::counterTextChanged, this, [this](const QString &text) {
        m_counterText = text;
        emit counterTextChanged(text);
        emit heartbeat();
    });
    connect(&m_scheduler, &ReadingScheduler::endOfCycle, m_autoPrint,
            [this](const QString &hhmm) { m_autoPrint->check(m_settings.VremeAutoPrinta, hhmm); });
    m_autoPrint->setPrint([this] { printAutomatically(); });

    // A record on disk: whoever shows the day follows its file, and the
    // reading goes to the broker.
    connect(m_link.get(), &PanelLink::logWritten, this, &Station::readingLogged);
    connect(m_link.get(), &PanelLink::readingOnDisk, this, &Station::publishReading);
    // The port just set is asked at once, not a whole sampling time later.
    connect(m_link.get(), &PanelLink::settingsSaved, &m_scheduler, &ReadingScheduler::readNow);

    // The alarms judge each reading the moment its record is written, so
    // that a stop right after leaves no change out of the journal; a cycle
    // without a record is judged at its end.
    connect(m_link.get(), &PanelLink::readingTaken, this, &Station::judgeReading);
    connect(&m_scheduler, &ReadingScheduler::endOfCycle, this, &Station::judgeCycle);
    connect(m_alarms, &AlarmMonitor::changed, this, &Station::alarmsMoved);
    // However the program ends (closed, Ctrl+Q, SIGTERM), alarm changes the
    // journal could not take yet get a last try.
    if (QCoreApplication::instance())
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, m_alarms,
                &AlarmMonitor::flush);
    showSamplingState();
}

Station::~Station()
{
    stop();
}

void Station::load()
{
    // The settings first: the labels and the legend are known, and the
    // scheduler armed, before the panel's port is opened.
    LoadSettings();
    m_link->load();
    startPublishing();
    m_autoPrint->load();
    m_alarms->load(m_context.clock.now());
    m_alarmsLoaded = true;
    publishAlarmList();
}

void Station::stop()
{
    if (m_stopped)
        return;
    m_stopped = true;
    m_scheduler.stop();
    m_alarms->flush();
    // The broker is told the logger is offline, and the link's thread ends.
    delete m_mqtt;
    m_mqtt = nullptr;
}

void Station::LoadSettings()
{
    m_chart = ChartSettings::load(m_context.paths.windowIniPath(QStringLiteral("Chart")));
    const QString path = m_context.paths.settingsPath();
    const Outcome loaded = SettingsFile::load(path, m_settings);
    m_statusLine.setDetail(SettingsFileDetail, SettingsFileReader::notUsedNote(path, loaded));
    applySettings();
}

Outcome Station::saveSettings(const BasicSettings &record)
{
    m_settings = record;
    const Outcome saved = SettingsFile::save(m_context.paths.settingsPath(), m_settings);
    if (saved.ok)
        LoadSettings();
    else
        applySettings();
    // Sampling goes on while the settings are edited, so a sampling time of
    // 0 saved is where it stops: "If it is zero then there is no sampling".
    if (m_settings.STime <= 0)
        stopSampling();
    return saved;
}

void Station::saveUnit(const QString &unit)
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

void Station::applySettings()
{
    m_scheduler.setSTime(m_settings.STime);
    if (m_settings.STime > 0)
        m_scheduler.arm(qint16(m_settings.STime - 5));
    showSamplingState();
    emit settingsApplied();
}

void Station::startSampling()
{
    m_scheduler.start();
    showSamplingState();
}

void Station::stopSampling()
{
    m_scheduler.stop();
    showSamplingState();
}

void Station::readNow()
{
    m_scheduler.readNow();
}

void Station::showSamplingState()
{
    const bool running = m_scheduler.isRunning();
    m_link->setSamplingStopped(!running);
    // While running, every tick writes the counter; stopped, the last
    // counter text would look like a frozen program.
    if (!running) {
        m_counterText = m_scheduler.sTime() > 0
                            ? QStringLiteral("Sampling stopped")
                            : QStringLiteral("Sampling off (STime %1)").arg(m_scheduler.sTime());
        emit counterTextChanged(m_counterText);
    }
    emit samplingChanged(running);
}

void Station::judgeReading(const DailyLog::Reading &reading)
{
    m_alarms->cycle(reading.when, reading.temp, reading.given);
    // An alarm that goes on shows this reading too, not the one it began with.
    if (!m_alarms->alarms().empty())
        emit alarmLooksChanged();
}

void Station::judgeCycle()
{
    const PanelLink::CycleOutcome cycle = m_link->cycleOutcome();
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

void Station::alarmsMoved(const std::vector<AlarmEvent> &events)
{
    // Every change once on the broker, through its outbox, then the list.
    if (m_mqtt)
        for (const AlarmEvent &event : events)
            m_mqtt->publishAlarmEvent(AlarmMessage::event(event));
    publishAlarmList();
    emit alarmsChanged(events);
}

AlarmLooks Station::alarmLooks() const
{
    return AlarmLooks::of(m_alarms->alarms(), m_alarms->newest());
}

void Station::acknowledgeAll()
{
    m_alarms->acknowledgeAll(m_context.clock.now());
}

void Station::acknowledge(const QString &source, AlarmCondition condition)
{
    m_alarms->acknowledge(source, condition, m_context.clock.now());
}

void Station::silence()
{
    m_alarms->silence(m_context.clock.now());
}

void Station::setAlarmSettings(const AlarmSettings &settings)
{
    m_alarms->setSettings(settings, m_context.clock.now());
}

void Station::startPublishing()
{
    const QString path = m_context.paths.windowIniPath(QStringLiteral("Mqtt"));
    MqttSettingsFile::Loaded loaded = MqttSettingsFile::load(path, QSysInfo::machineHostName());
    m_statusLine.setDetail(MqttFileDetail, MqttSettingsFile::note(path, loaded));
    // Settings saved since: the link in use says "offline" and ends; the new
    // one takes up the same outbox, so no reading waiting in it is lost.
    delete m_mqtt;
    m_mqtt = nullptr;
    m_statusLine.setDetail(MqttPublisher::StateDetail, QString());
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

void Station::publishAlarmList()
{
    if (!m_mqtt || !m_alarmsLoaded)
        return;
    const std::vector<AlarmSummary> alarms = m_alarms->alarms();
    if (m_alarms->settings().watchesAnything() || !alarms.empty())
        m_mqtt->publishAlarms(AlarmMessage::alarms(alarms));
}

void Station::publishReading(const DailyLog::Reading &reading)
{
    if (!m_mqtt)
        return;
    m_mqtt->publish(ReadingMessage::fromReading(
        reading.when, reading.temp, reading.given,
        {m_settings.Naziv1, m_settings.Naziv2, m_settings.Naziv3, m_settings.Naziv4},
        m_link->settings().Naziv));
}

void Station::printAutomatically()
{
    emit autoPrinting(true);
    if (m_printer)
        m_printer->printToday();
    else
        m_statusLine.reportOutcome(QStringLiteral("Graph not printed"), false,
                                   QStringLiteral("This logger has no printing set up."));
    reportOnSchedule();
    emit autoPrinting(false);
}

void Station::reportOnSchedule()
{
    const ScheduledReport::Loaded loaded =
        ScheduledReport::load(m_context.paths.windowIniPath(QStringLiteral("Report")));
    m_statusLine.setDetail(ReportFileDetail, loaded.problem);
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
        done = m_printer && m_printer->printReport(report, setup);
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
