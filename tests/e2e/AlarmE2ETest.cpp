// Alarms of the whole program over a pseudo-terminal: the simulated panel
// answers what a file says (a value, or nothing), the scheduler is driven
// tick by tick and the clock moves ten seconds a cycle.
#include "MqttBroker.h"
#include "MqttSubscriber.h"
#include "PanelSimProcess.h"
#include "app/frmMain.h"
#include "mqtt/MqttSettingsFile.h"
#include "panel/PanelLink.h"
#include "panel/SerialBytePort.h"
#include "panel/ui/Panel1.h"
#include "support/LoggerWindow.h"
#include "support/QtPrinters.h"
#include "support/TempProgramFolder.h"
#include "support/TestContext.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <gtest/gtest.h>

namespace {

constexpr int ReplyDeadlineMs = 5000;
constexpr int BrokerDeadlineMs = 30000;
const QString Topic = QStringLiteral("quenovars/e2e/alarms");

class AlarmE2ETest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_folder.write(QStringLiteral("quenovars.ini"),
                       "10,\"\",\"Legend\"\r\n\"A\",\"B\",\"C\",\"D\"\r\n");
        m_folder.write(QStringLiteral("quenovarsPanel1.ini"), "\"7\",\"9600\",\"\",\"Sim\"\r\n");
        m_folder.write(QStringLiteral("quenovarsAlarms.ini"),
                       "[V01]\nhigh=80\ndeadband=1\ndelay=15\n[Panel]\nlost=2\n");
        // The plant's broker, and a subscriber to the alarms on it.
        ASSERT_TRUE(m_broker.start()) << qPrintable(m_broker.output());
        MqttSettings mqtt;
        mqtt.host = QStringLiteral("127.0.0.1");
        mqtt.port = m_broker.port();
        mqtt.topic = Topic;
        mqtt.clientId = QStringLiteral("e2e-alarm-logger");
        ASSERT_TRUE(
            MqttSettingsFile::save(m_folder.file(QStringLiteral("quenovarsMqtt.ini")), mqtt).ok);
        ASSERT_TRUE(m_subscriber.start(m_broker.port()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_subscriber.subscribed(); }, BrokerDeadlineMs));
        answer("85");
        ASSERT_TRUE(m_sim.start(m_folder.file(QStringLiteral("COM7")),
                                {QStringLiteral("--value-file"), m_folder.file("answer")}))
            << qPrintable(m_sim.output());
        m_logger = std::make_unique<LoggerWindow>(
            m_test.context, [this] { return std::make_unique<SerialBytePort>(m_folder.path()); });
        m_main = &m_logger->main;
        m_logger->load();
        m_main->station().scheduler().stop(); // the ticks are ours to give
    }

    // What the panel answers from the next request on.
    void answer(const QByteArray &text) { m_folder.write(QStringLiteral("answer"), text); }

    // One cycle, ten seconds after the last: each request answered (unless
    // the panel is silent) before the next tick, then the cycle's end.
    void cycle(bool answered = true)
    {
        m_test.clock.advanceSeconds(10);
        ReadingScheduler &scheduler = m_main->station().scheduler();
        for (;;) {
            const qint16 before = scheduler.TimerCount();
            scheduler.onTick();
            if (scheduler.TimerCount() == 0)
                return;                                   // the end of the cycle
            const int n = before + 1 - scheduler.sTime(); // 0, 2, 4, 6 on request ticks
            if (n < 0 || n > 6 || n % 2 != 0)
                continue;
            // The panel has the request (and has read what to answer) before
            // the test goes on, and its answer is in.
            ++m_asked;
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    return m_sim.requests().size() == m_asked &&
                           (!answered ||
                            m_main->panel1().link().cycleOutcome().given[size_t(n / 2)]);
                },
                ReplyDeadlineMs))
                << "request " << n / 2 + 1 << ": " << qPrintable(m_sim.output().right(400));
        }
    }

    // The journal's lines for the day, without their times.
    QStringList journal() const
    {
        QFile day(m_folder.file(QStringLiteral("quenovarsAlarms/241203.txt")));
        QStringList out;
        if (!day.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray &line : day.readAll().split('\n'))
            if (!line.isEmpty())
                out << QString::fromUtf8(line.mid(line.indexOf(',') + 1)).trimmed();
        return out;
    }

    // The events on the broker, as "V01 High active".
    QStringList brokerEvents() const
    {
        QStringList out;
        for (const MqttSubscriber::Message &m :
             m_subscriber.messages(Topic + QStringLiteral("/alarms/events"))) {
            const QJsonObject e = QJsonDocument::fromJson(m.payload).object();
            out << e[QStringLiteral("source")].toString() + QLatin1Char(' ') +
                       e[QStringLiteral("condition")].toString() + QLatin1Char(' ') +
                       e[QStringLiteral("event")].toString();
        }
        return out;
    }
    // The latest retained list on the broker: "V01 High active unacknowledged"...
    QStringList brokerList() const
    {
        const std::vector<MqttSubscriber::Message> lists =
            m_subscriber.messages(Topic + QStringLiteral("/alarms"));
        QStringList out;
        if (lists.empty())
            return {QStringLiteral("none yet")};
        for (const QJsonValue &v : QJsonDocument::fromJson(lists.back().payload).array()) {
            const QJsonObject a = v.toObject();
            out << a[QStringLiteral("source")].toString() + QLatin1Char(' ') +
                       a[QStringLiteral("condition")].toString() + QLatin1Char(' ') +
                       a[QStringLiteral("state")].toString();
        }
        return out;
    }

    TestContext m_test;
    TempProgramFolder &m_folder = m_test.folder;
    MqttBroker m_broker;
    MqttSubscriber m_subscriber{
        QStringLiteral("alarm-watcher"),
        {Topic + QStringLiteral("/alarms"), Topic + QStringLiteral("/alarms/events")}};
    PanelSimProcess m_sim;
    std::unique_ptr<LoggerWindow> m_logger;
    frmMain *m_main = nullptr;
    qsizetype m_asked = 0; // requests sent so far
};

TEST_F(AlarmE2ETest, AHighValueThenASilentPanelGoThroughTheJournalAndTheScreen)
{
    // 85 > 80: held 10 s, then 20 s, which is past the on-delay of 15 s.
    cycle();
    cycle();
    EXPECT_TRUE(journal().isEmpty()) << qPrintable(journal().join('\n'));
    cycle();
    EXPECT_EQ(journal(), QStringList({QStringLiteral("\"V01\",\"High\",\"active\",85,80")}));
    // The broker has it once, and holds it in the retained list.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return brokerEvents() == QStringList{QStringLiteral("V01 High active")} &&
                   brokerList() == QStringList{QStringLiteral("V01 High active unacknowledged")};
        },
        BrokerDeadlineMs))
        << qPrintable(brokerEvents().join(", ")) << " / " << qPrintable(brokerList().join(", "));
    Panel1 &panel = m_main->panel1();
    EXPECT_TRUE(panel.alarmLine().startsWith(QStringLiteral("V01 High 85 > 80 since 09:07")))
        << qPrintable(panel.alarmLine());
    EXPECT_EQ(panel.valueAlarm(1), Panel1::ValueAlarm::Flashing);
    EXPECT_EQ(panel.valueAlarm(2), Panel1::ValueAlarm::None);

    // Inside, but not by the deadband: still active. By the deadband: cleared.
    answer("79.5");
    cycle();
    EXPECT_EQ(journal().size(), 1);
    answer("78.5");
    cycle();
    ASSERT_EQ(journal().size(), 2);
    EXPECT_EQ(journal()[1], QStringLiteral("\"V01\",\"High\",\"cleared\",78.5,80"));
    // Not latched: once cleared it leaves the value box.
    EXPECT_EQ(panel.valueAlarm(1), Panel1::ValueAlarm::None);

    // A silent panel: Panel lost after two cycles without a reply.
    answer("silent");
    cycle(false);
    EXPECT_EQ(journal().size(), 2);
    cycle(false);
    ASSERT_EQ(journal().size(), 3);
    EXPECT_EQ(journal()[2], QStringLiteral("\"Panel\",\"Panel lost\",\"active\",,"));
    EXPECT_TRUE(panel.alarmLine().startsWith(QStringLiteral("Panel lost since")))
        << qPrintable(panel.alarmLine());

    answer("20");
    cycle();
    ASSERT_EQ(journal().size(), 4);
    EXPECT_EQ(journal()[3], QStringLiteral("\"Panel\",\"Panel lost\",\"cleared\",,"));
    // Acknowledged from the keyboard (F9): nothing is left.
    m_main->menuAction(QStringLiteral("mnuAlarmsAcknowledge"))->trigger();
    EXPECT_TRUE(panel.alarmLine().isEmpty()) << qPrintable(panel.alarmLine());
    // Every change reached the broker once, in order, and its list is empty.
    const QStringList all = {QStringLiteral("V01 High active"), QStringLiteral("V01 High cleared"),
                             QStringLiteral("Panel Panel lost active"),
                             QStringLiteral("Panel Panel lost cleared")};
    EXPECT_TRUE(QTest::qWaitFor([&] { return brokerEvents() == all && brokerList().isEmpty(); },
                                BrokerDeadlineMs))
        << qPrintable(brokerEvents().join(", ")) << " / " << qPrintable(brokerList().join(", "));
    // Logging went on all along: the day's log has every answered reading.
    QFile log(m_folder.file(QStringLiteral("quenovarsLog/241203.txt")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray logged = log.readAll();
    EXPECT_EQ(logged.count("\r\n"), 6) << logged.constData();
}

} // namespace
