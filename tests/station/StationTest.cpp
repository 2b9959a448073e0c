// The logger without a window, on an in-memory panel that answers every
// request at once with the value the test sets: its start-up order, and a
// cycle logged, judged for alarms and published with no widget made.
#include "station/Station.h"

#include "alarm/AlarmMonitor.h"
#include "mqtt/MqttPublisher.h"
#include "mqtt/MqttSettingsFile.h"
#include "print/DailyAutoPrint.h"
#include "print/PrinterChoiceFile.h"
#include "station/ReadingScheduler.h"
#include "support/FakeBytePort.h"
#include "support/QtPrinters.h"
#include "support/TestContext.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSignalSpy>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

const QDateTime Start(QDate(2024, 12, 3), QTime(9, 7));
const QString JournalDay = QStringLiteral("quenovarsAlarms/241203.txt");
const QString DayFile = QStringLiteral("quenovarsLog/241203.txt");

class StationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_test.folder.write(QStringLiteral("quenovars.ini"),
                            "10,\"\",\"Legend\"\r\n\"A\",\"B\",\"C\",\"D\"\r\n");
        m_test.folder.write(QStringLiteral("quenovarsPanel1.ini"),
                            "\"7\",\"9600\",\"\",\"Sim\"\r\n");
        m_test.folder.write(QStringLiteral("quenovarsAlarms.ini"), "[V01]\nhigh=50\n");
        // A broker nobody listens on: every message waits in the outbox.
        MqttSettings broker;
        broker.host = QStringLiteral("127.0.0.1");
        broker.port = 9;
        broker.topic = QStringLiteral("quenovars/test");
        ASSERT_TRUE(
            MqttSettingsFile::save(m_test.folder.file(QStringLiteral("quenovarsMqtt.ini")), broker)
                .ok);
    }

    void start()
    {
        m_station = std::make_unique<Station>(m_test.context, [this] {
            auto port = std::make_unique<FakeBytePort>();
            m_port = port.get();
            return port;
        });
        m_station->load();
        m_station->scheduler().stop(); // the ticks are the test's
        QObject::connect(&m_station->scheduler(), &ReadingScheduler::requestValue, [this](int n) {
            m_port->feed(QStringLiteral("V0%1=%2\r").arg(n).arg(m_v01 + n - 1).toLatin1());
        });
    }

    // Ticks until the cycle's record is written, and stops there: the end
    // of the cycle is still two ticks away.
    void untilRecorded(double v01)
    {
        m_v01 = v01;
        m_test.clock.advanceSeconds(10);
        QSignalSpy written(m_station.get(), &Station::readingLogged);
        for (int tick = 0; tick < 30 && written.isEmpty(); ++tick)
            m_station->scheduler().onTick();
        ASSERT_EQ(written.size(), 1);
    }
    void untilEndOfCycle()
    {
        ReadingScheduler &scheduler = m_station->scheduler();
        do
            scheduler.onTick();
        while (scheduler.TimerCount() != 0);
    }
    QByteArray journal() const { return m_test.folder.read(JournalDay); }
    // Every line the outbox holds for the broker.
    QByteArray outbox() const
    {
        QByteArray all;
        QDirIterator files(m_test.folder.file(QStringLiteral("quenovarsMqttOutbox")), QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (file.open(QIODevice::ReadOnly))
                all += file.readAll();
        }
        return all;
    }

    TestContext m_test{Start};
    FakeBytePort *m_port = nullptr;
    double m_v01 = 20;
    std::unique_ptr<Station> m_station;
};

// Start-up order: by the panel port's short wait the settings are applied and
// sampling armed, while publishing and the alarms are still to come.
TEST_F(StationTest, SettingsComeBeforeThePortAndPublishingAndAlarmsAfter)
{
    struct DuringThePortWait
    {
        bool seen = false;
        int sTime = 0;
        bool armed = false;
        bool publishing = true;
        bool alarmsWatched = true;
    } during;
    Station station(m_test.context, [] { return std::make_unique<FakeBytePort>(); });
    QSignalSpy applied(&station, &Station::settingsApplied);
    m_test.waiter.setDuring([&] {
        during.seen = true;
        during.sTime = station.settings().STime;
        during.armed = station.scheduler().isRunning() && station.scheduler().TimerCount() == 5;
        during.publishing = station.mqttPublisher() != nullptr;
        during.alarmsWatched = station.alarms().settings().watchesAnything();
    });
    station.load();
    ASSERT_TRUE(during.seen);
    EXPECT_EQ(during.sTime, 10);
    EXPECT_TRUE(during.armed);
    EXPECT_FALSE(during.publishing);
    EXPECT_FALSE(during.alarmsWatched);
    EXPECT_EQ(applied.size(), 1);
    // After the port: publishing runs and the alarms are watched.
    EXPECT_NE(station.mqttPublisher(), nullptr);
    EXPECT_TRUE(station.alarms().settings().watchesAnything());
    EXPECT_TRUE(station.isSampling());
}

// Each part names its own notes on the status line; the Station has them
// read in one order, whoever spoke first: the device in use and the
// exchange, the replies and the record set aside, the settings files, the
// held problems, then publishing, the daily print and the alarms.
TEST_F(StationTest, EveryPartsNoteReadsInTheProgramsOrderWhoeverSpokeFirst)
{
    const struct
    {
        const StatusKey &key;
        const char *line;
        const char *held = nullptr; // the text on the status line, if held
    } notes[] = {
        {PanelLink::PortDetail, "COM7: not open"},
        {PanelLink::UnrequestedDetail, "Unrequested replies: 2"},
        {PanelLink::SetAsideDetail, "A torn record was set aside."},
        {Station::SettingsFileDetail, "quenovars.ini not used"},
        {PanelLink::SettingsFileDetail, "quenovarsPanel1.ini not used"},
        {Station::MqttFileDetail, "quenovarsMqtt.ini not used"},
        {PrinterChoiceFile::StatusDetail, "printer choice not used"},
        {DailyAutoPrint::MarkFileDetail, "auto-print mark not used"},
        {AlarmMonitor::SettingsFileDetail, "quenovarsAlarms.ini not used"},
        {Station::ReportFileDetail, "quenovarsReport.ini not used"},
        {PanelLink::LogProblem, "/q/241203.txt: disk full", "Log not written!"},
        {PanelLink::SettingsProblem, "/q/quenovarsPanel1.ini: read-only",
         "Panel settings not saved!"},
        {AlarmMonitor::JournalProblem, "/q/quenovarsAlarms: read-only",
         "Alarm journal not written!"},
        {MqttPublisher::StateDetail, "MQTT: connected"},
        {DailyAutoPrint::RanAheadDetail, "Auto-print: the clock had run ahead"},
        {AlarmMonitor::AlarmsDetail, "Alarm: V01 High (active)"},
    };
    Station station(m_test.context, [] { return std::make_unique<FakeBytePort>(); });
    StatusLine &line = station.statusLine();
    for (auto note = std::rbegin(notes); note != std::rend(notes); ++note) {
        if (note->held)
            line.setHeldProblem(note->key, QString::fromUtf8(note->held),
                                QString::fromUtf8(note->line));
        else
            line.setDetail(note->key, QString::fromUtf8(note->line));
    }
    line.set(QStringLiteral("COM Port Error!"), PanelStatus::PortError,
             QStringLiteral("No such device"));

    QStringList tip;
    QString text = QStringLiteral("COM Port Error!");
    for (const auto &note : notes) {
        tip << QString::fromUtf8(note.line);
        if (note.held)
            text += QStringLiteral("  |  ") + QString::fromUtf8(note.held);
    }
    tip.insert(1, QStringLiteral("No such device"));
    EXPECT_EQ(line.shownStatus().toolTip, tip.join(QLatin1Char('\n')));
    EXPECT_EQ(line.shownStatus().text, text);
}

// With the record on disk, its alarm change is in the journal and the alarm
// line before anything else can happen (the end of the cycle, a kill); the
// end of the cycle judges it no second time. Each reading and each change
// waits in the outbox for the broker.
TEST_F(StationTest, ACycleIsLoggedJudgedAndPublishedTheMomentItsRecordIsWritten)
{
    start();
    const struct
    {
        double v01;
        const char *journalLine; // the change the reading makes, if any
        const char *alarmLine;   // as the line starts once the record is written
    } cycles[] = {
        {60, "\"V01\",\"High\",\"active\",60,50", "V01 High 60 > 50"},
        {70, nullptr, "V01 High 70 > 50"},
        {40, "\"V01\",\"High\",\"cleared\",40,50", ""},
    };
    qsizetype lines = 0;
    for (const auto &c : cycles) {
        SCOPED_TRACE(c.v01);
        QSignalSpy looks(m_station.get(), &Station::alarmLooksChanged);
        untilRecorded(c.v01);
        EXPECT_TRUE(
            m_test.folder.read(DayFile).contains("\"09:07\"," + QByteArray::number(c.v01) + ","))
            << m_test.folder.read(DayFile).constData();
        const QByteArray now = journal();
        if (c.journalLine) {
            ++lines;
            EXPECT_TRUE(now.contains(c.journalLine)) << now.constData();
        }
        EXPECT_EQ(now.count('\n'), lines) << now.constData();
        const QString line = m_station->alarmLooks().line;
        EXPECT_EQ(line.left(qsizetype(qstrlen(c.alarmLine))), QLatin1String(c.alarmLine))
            << qPrintable(line);
        // Not yet acknowledged: V01's box flashes while the alarm is on.
        EXPECT_EQ(m_station->alarmLooks().values[0],
                  *c.alarmLine ? ValueAlarm::Flashing : ValueAlarm::None);
        untilEndOfCycle();
        EXPECT_EQ(journal(), now);
    }
    const QByteArray sent = outbox();
    for (const char *reading : {"\"values\":[60,", "\"values\":[70,", "\"values\":[40,"})
        EXPECT_TRUE(sent.contains(reading)) << reading << "\n" << sent.constData();
    EXPECT_EQ(sent.count("\"event\":\"active\""), 1) << sent.constData();
    EXPECT_EQ(sent.count("\"event\":\"cleared\""), 1) << sent.constData();
}

// A change kept in memory while the journal's folder could not be made is
// written when the program ends, as it does on Ctrl+Q, closing or SIGTERM.
TEST_F(StationTest, ChangesStillKeptAreWrittenWhenTheProgramEnds)
{
    start();
    const QString folder = m_test.folder.file(QStringLiteral("quenovarsAlarms"));
    m_test.folder.write(QStringLiteral("quenovarsAlarms"), "in the way");
    untilRecorded(60);
    untilEndOfCycle();
    ASSERT_EQ(m_station->alarmLooks().line.left(8), QStringLiteral("V01 High"));
    ASSERT_TRUE(QFile::remove(folder));

    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    EXPECT_TRUE(journal().contains("\"V01\",\"High\",\"active\",60,50")) << journal().constData();
}

// stop() ends the logger in the order that loses nothing: no further
// request, the kept alarm changes written, the broker's link ended.
TEST_F(StationTest, StopEndsSamplingWritesKeptChangesAndEndsPublishing)
{
    start();
    m_station->startSampling();
    const QString folder = m_test.folder.file(QStringLiteral("quenovarsAlarms"));
    m_test.folder.write(QStringLiteral("quenovarsAlarms"), "in the way");
    untilRecorded(60);
    ASSERT_TRUE(QFile::remove(folder));
    m_station->stop();
    EXPECT_FALSE(m_station->scheduler().isRunning());
    EXPECT_EQ(m_station->mqttPublisher(), nullptr);
    EXPECT_TRUE(journal().contains("\"V01\",\"High\",\"active\",60,50")) << journal().constData();
}

} // namespace
