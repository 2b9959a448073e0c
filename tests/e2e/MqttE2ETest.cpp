// The whole program with the simulated panel on a pseudo-terminal and a real
// Mosquitto broker: every record of the day file reaches a subscriber once, in
// order, with its values, also when the broker is away for several cycles
// and when the program is restarted while it is away.
#include "LoggerProcess.h"
#include "MqttBroker.h"
#include "MqttSubscriber.h"
#include "PanelSimProcess.h"
#include "app/frmMain.h"
#include "app/frmMqtt.h"
#include "mqtt/MqttPublisher.h"
#include "mqtt/MqttSettingsFile.h"
#include "panel/PanelLink.h"
#include "panel/SerialBytePort.h"
#include "panel/ui/Panel1.h"
#include "station/ReadingScheduler.h"
#include "support/LoggerWindow.h"
#include "support/QtPrinters.h"
#include "support/TestContext.h"

#include <QAction>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

constexpr int ReplyDeadlineMs = 5000;
// Reconnecting waits up to a few seconds (1 s, doubling) after the broker is back.
constexpr int BrokerDeadlineMs = 30000;
const QString Topic = QStringLiteral("quenovars/e2e/panel1");
const QString StatusTopic = Topic + QStringLiteral("/status");
const QString DayFile = QStringLiteral("quenovarsLog/241203.txt");

// The program in the test's folder, as main() makes it, its scheduler driven
// tick by tick with the clock one second on per tick.
class Program
{
public:
    explicit Program(TestContext &test) : m_test(test) {}

    void start()
    {
        m_logger = std::make_unique<LoggerWindow>(m_test.context, [this] {
            return std::make_unique<SerialBytePort>(m_test.folder.path());
        });
        m_main = &m_logger->main;
        m_logger->load();
        m_main->station().scheduler().stop();
    }
    // Closing the program.
    void end()
    {
        m_main = nullptr;
        m_logger.reset();
    }

    frmMain &main() { return *m_main; }
    MqttPublisher *publisher() { return m_main->station().mqttPublisher(); }
    QString toolTip() { return m_main->panel1().statusToolTip(); }

    // One measuring cycle: ticks until its record is written, each request
    // answered before the next tick.
    bool cycle()
    {
        const qsizetype before = records();
        for (int tick = 0; tick < 60; ++tick) {
            m_test.clock.advanceSeconds(1);
            m_main->station().scheduler().onTick();
            if (!QTest::qWaitFor([&] { return m_main->panel1().link().protocol().awaiting() == 0; },
                                 ReplyDeadlineMs))
                return false;
            if (records() > before)
                return true;
        }
        return false;
    }
    bool cycles(int n)
    {
        for (int i = 0; i < n; ++i)
            if (!cycle())
                return false;
        return true;
    }

    qsizetype records() const { return m_test.folder.read(DayFile).count("\r\n"); }

private:
    TestContext &m_test;
    std::unique_ptr<LoggerWindow> m_logger;
    frmMain *m_main = nullptr;
};

class MqttE2E : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_test.folder.write(QStringLiteral("quenovars.ini"),
                            "10,\"\",\"Legend\"\r\n\"A\",\"B\",\"C\",\"D\"\r\n");
        m_test.folder.write(QStringLiteral("quenovarsPanel1.ini"),
                            "\"7\",\"9600\",\"\",\"Sim\"\r\n");
        ASSERT_TRUE(m_sim.start(m_test.folder.file(QStringLiteral("COM7"))))
            << qPrintable(m_sim.output());
    }

    void writeMqttSettings(quint16 port)
    {
        MqttSettings s;
        s.host = QStringLiteral("127.0.0.1");
        s.port = port;
        s.topic = Topic;
        s.clientId = QStringLiteral("e2e-logger");
        ASSERT_TRUE(
            MqttSettingsFile::save(m_test.folder.file(QStringLiteral("quenovarsMqtt.ini")), s).ok);
    }

    TestContext m_test;
    PanelSimProcess m_sim;
};

bool waitFor(const std::function<bool()> &condition, int deadlineMs = BrokerDeadlineMs)
{
    return QTest::qWaitFor(condition, deadlineMs);
}

TEST_F(MqttE2E, EveryRecordArrivesOnceInOrderThroughOutagesAndARestart)
{
    MqttBroker broker;
    ASSERT_TRUE(broker.start()) << qPrintable(broker.output());
    writeMqttSettings(broker.port());
    MqttSubscriber historian(QStringLiteral("e2e-historian"), {Topic, StatusTopic});
    ASSERT_TRUE(historian.start(broker.port()));
    ASSERT_TRUE(waitFor([&] { return historian.subscribed(); }));
    auto readings = [&] { return qsizetype(historian.messages(Topic).size()); };

    Program program(m_test);
    program.start();
    ASSERT_NE(program.publisher(), nullptr);
    ASSERT_TRUE(waitFor([&] { return program.publisher()->link() == MqttState::Link::Connected; }))
        << qPrintable(program.toolTip());
    // On the status line's tooltip, after the port's own line.
    EXPECT_TRUE(program.toolTip().contains(QStringLiteral("MQTT: connected")))
        << qPrintable(program.toolTip());
    EXPECT_LT(program.toolTip().indexOf(QStringLiteral("COM7 = ")),
              program.toolTip().indexOf(QStringLiteral("MQTT:")))
        << qPrintable(program.toolTip());

    // Stopping the broker once it has passed on all it has.
    auto stopBroker = [&] {
        ASSERT_TRUE(waitFor([&] { return program.publisher()->waiting() == 0; }));
        const int echo = historian.echo();
        ASSERT_TRUE(waitFor([&] { return historian.echoed(echo); }));
        broker.stop();
    };

    ASSERT_TRUE(program.cycles(3));
    ASSERT_TRUE(waitFor([&] { return readings() == 3; })) << readings();

    // The broker goes away for several cycles. The readings wait, and the
    // status line's tooltip says since when and how many.
    stopBroker();
    ASSERT_TRUE(waitFor([&] { return program.publisher()->link() == MqttState::Link::Down; }));
    ASSERT_TRUE(program.cycles(4));
    EXPECT_TRUE(program.toolTip().contains(QStringLiteral("MQTT: down since 09:")))
        << qPrintable(program.toolTip());
    // ... and why, naming the broker (lost, or refused when it was tried again).
    EXPECT_TRUE(program.toolTip().contains(QStringLiteral("4 waiting: ")))
        << qPrintable(program.toolTip());
    EXPECT_TRUE(program.toolTip().contains(QStringLiteral("127.0.0.1:%1").arg(broker.port())))
        << qPrintable(program.toolTip());
    EXPECT_EQ(program.main().panel1().statusText(), QStringLiteral("Waiting for comm..."));

    ASSERT_TRUE(broker.start()) << qPrintable(broker.output());
    ASSERT_TRUE(program.cycles(2));
    ASSERT_TRUE(waitFor([&] { return readings() == 9; })) << readings();

    // Away again, and the program is closed and started again meanwhile.
    stopBroker();
    ASSERT_TRUE(waitFor([&] { return program.publisher()->link() == MqttState::Link::Down; }));
    ASSERT_TRUE(program.cycles(2));
    program.end();
    program.start();
    ASSERT_TRUE(program.cycles(2));
    ASSERT_TRUE(waitFor([&] { return program.publisher()->link() == MqttState::Link::Down; }));
    EXPECT_EQ(program.publisher()->waiting(), 4);
    EXPECT_TRUE(program.toolTip().contains(QStringLiteral("refused the connection")))
        << qPrintable(program.toolTip());
    ASSERT_TRUE(broker.start()) << qPrintable(broker.output());
    ASSERT_TRUE(waitFor([&] { return readings() == 13; })) << readings();
    ASSERT_TRUE(waitFor([&] { return program.publisher()->waiting() == 0; }));

    // Record by record: the same time, the same value texts, numbered on.
    const QList<QByteArray> lines = m_test.folder.read(DayFile).split('\n');
    const std::vector<MqttSubscriber::Message> messages = historian.messages(Topic);
    ASSERT_EQ(program.records(), 13);
    ASSERT_EQ(messages.size(), 13u);
    static const QRegularExpression valuesText(QStringLiteral("\"values\":\\[([^\\]]*)\\]"));
    for (int i = 0; i < 13; ++i) {
        SCOPED_TRACE(i);
        const QByteArray record = lines[i].trimmed();
        const QByteArray &payload = messages[size_t(i)].payload;
        const QJsonObject message = QJsonDocument::fromJson(payload).object();
        EXPECT_FALSE(messages[size_t(i)].retained);
        EXPECT_EQ(message.value(QStringLiteral("seq")).toInteger(), i + 1);
        // "09:07",23.5,24.1,0,22.75 against the message's time and values.
        EXPECT_EQ(record.left(7),
                  '"' + message.value(QStringLiteral("time")).toString().mid(11, 5).toLatin1() +
                      '"')
            << record.constData() << " / " << payload.constData();
        EXPECT_EQ(record.mid(8),
                  valuesText.match(QString::fromUtf8(payload)).captured(1).toLatin1())
            << record.constData() << " / " << payload.constData();
        EXPECT_EQ(message.value(QStringLiteral("labels")).toArray(),
                  QJsonArray({"A", "B", "C", "D"}));
        EXPECT_EQ(message.value(QStringLiteral("panel")).toString(), QStringLiteral("Sim"));
    }

    // The link's state for the plant: online while it runs, offline once the
    // program is closed.
    ASSERT_FALSE(historian.messages(StatusTopic).empty());
    EXPECT_EQ(historian.messages(StatusTopic).back().payload, QByteArray("online"));
    program.end();
    ASSERT_TRUE(
        waitFor([&] { return historian.messages(StatusTopic).back().payload == "offline"; }));
}

// A value that does not come in a cycle: the day file keeps its last value,
// the message says null.
TEST_F(MqttE2E, AValueNotGivenInItsCycleIsNullWhileTheDayFileKeepsItsLastValue)
{
    MqttBroker broker;
    ASSERT_TRUE(broker.start()) << qPrintable(broker.output());
    writeMqttSettings(broker.port());
    MqttSubscriber historian(QStringLiteral("e2e-null-historian"), {Topic});
    ASSERT_TRUE(historian.start(broker.port()));
    ASSERT_TRUE(waitFor([&] { return historian.subscribed(); }));
    Program program(m_test);
    program.start();
    ASSERT_TRUE(program.cycle());

    // This cycle's V02 request never goes out.
    for (int n : {1, 3, 4}) {
        m_test.clock.advanceSeconds(2);
        program.main().station().link().SendRequest(n);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return program.main().panel1().link().protocol().awaiting() == 0; },
            ReplyDeadlineMs));
    }
    ASSERT_TRUE(waitFor([&] { return historian.messages(Topic).size() == 2; }));
    const QList<QByteArray> records = m_test.folder.read(DayFile).split('\n');
    ASSERT_EQ(program.records(), 2);
    const QList<QByteArray> first = records[0].trimmed().split(',');
    const QList<QByteArray> second = records[1].trimmed().split(',');
    EXPECT_EQ(second[2], first[2]) << records[1].constData();

    const QJsonArray values = QJsonDocument::fromJson(historian.messages(Topic)[1].payload)
                                  .object()
                                  .value(QStringLiteral("values"))
                                  .toArray();
    ASSERT_EQ(values.size(), 4);
    EXPECT_TRUE(values[1].isNull());
    for (int k : {0, 2, 3})
        EXPECT_EQ(QByteArray::number(values[k].toDouble()), second[k + 1]) << k;
}

TEST_F(MqttE2E, WithoutItsSettingsNothingIsPublishedAndNothingChanges)
{
    for (const QByteArray &settings : {QByteArray(), QByteArray("[broker]\nport=1883\n")}) {
        SCOPED_TRACE(settings.constData());
        if (!settings.isEmpty())
            m_test.folder.write(QStringLiteral("quenovarsMqtt.ini"), settings);
        Program program(m_test);
        program.start();
        ASSERT_TRUE(program.cycles(2));
        EXPECT_EQ(program.publisher(), nullptr);
        EXPECT_FALSE(program.toolTip().contains(QStringLiteral("MQTT")))
            << qPrintable(program.toolTip());
        EXPECT_FALSE(m_test.folder.entries().contains(QStringLiteral("quenovarsMqttOutbox")));
    }
}

// The program itself, killed: the broker says "offline" for it, as its last
// will, to everyone who watches the status topic.
TEST_F(MqttE2E, AProgramThatDiesIsOfflineThroughItsLastWill)
{
    MqttBroker broker;
    ASSERT_TRUE(broker.start()) << qPrintable(broker.output());
    writeMqttSettings(broker.port());
    MqttSubscriber watcher(QStringLiteral("e2e-watcher"), {StatusTopic});
    ASSERT_TRUE(watcher.start(broker.port()));
    ASSERT_TRUE(waitFor([&] { return watcher.subscribed(); }));

    // Its home and temporary files in a folder of the test's, so that what
    // a killed program leaves (its raise socket) goes with the test.
    QTemporaryDir home;
    LoggerProcess logger(home.path());
    ASSERT_TRUE(logger.start(m_test.folder.path()));
    auto last = [&] {
        const auto status = watcher.messages(StatusTopic);
        return status.empty() ? QByteArray() : status.back().payload;
    };
    ASSERT_TRUE(waitFor([&] { return last() == "online"; })) << qPrintable(broker.output());
    logger.kill();
    ASSERT_TRUE(waitFor([&] { return last() == "offline"; })) << qPrintable(broker.output());
}

} // namespace

// Settings saved in "Settings" / "MQTT..." apply at once: the link to the old
// broker says "offline" and ends, and the next readings, numbered on from the
// same outbox, go to the new broker.
TEST_F(MqttE2E, SettingsSavedInTheDialogMoveThePublishingWithoutARestart)
{
    MqttBroker oldBroker;
    MqttBroker newBroker;
    ASSERT_TRUE(oldBroker.start()) << qPrintable(oldBroker.output());
    ASSERT_TRUE(newBroker.start()) << qPrintable(newBroker.output());
    writeMqttSettings(oldBroker.port());
    MqttSubscriber before(QStringLiteral("e2e-old-historian"), {Topic, StatusTopic});
    MqttSubscriber after(QStringLiteral("e2e-new-historian"), {Topic});
    ASSERT_TRUE(before.start(oldBroker.port()));
    ASSERT_TRUE(after.start(newBroker.port()));
    ASSERT_TRUE(waitFor([&] { return before.subscribed() && after.subscribed(); }));

    Program program(m_test);
    program.start();
    ASSERT_TRUE(program.cycle());
    ASSERT_TRUE(waitFor([&] { return before.messages(Topic).size() == 1; }));

    program.main().menuAction(QStringLiteral("mnuPodesavanjaMqtt"))->trigger();
    frmMqtt *dialog = program.main().mqttDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QSpinBox *>(QStringLiteral("txtPort"))->setValue(newBroker.port());
    dialog->findChild<QPushButton *>(QStringLiteral("cmdSave"))->click();
    ASSERT_NE(program.publisher(), nullptr);
    EXPECT_EQ(program.publisher()->settings().port, newBroker.port());
    ASSERT_TRUE(waitFor([&] { return before.messages(StatusTopic).back().payload == "offline"; }));

    ASSERT_TRUE(program.cycle());
    ASSERT_TRUE(waitFor([&] { return after.messages(Topic).size() == 1; }));
    EXPECT_EQ(QJsonDocument::fromJson(after.messages(Topic).front().payload)
                  .object()
                  .value(QStringLiteral("seq"))
                  .toInteger(),
              2);
    EXPECT_EQ(before.messages(Topic).size(), 1u);
}

// "Test connection" with the dialog's values against the tests' Mosquitto:
// the window goes on at once, and the answer is the broker's, or the reason
// in the link's words.
TEST(MqttDialogE2E, TestConnectionSaysConnectedOrWhy)
{
    MqttBroker open;
    MqttBroker locked;
    ASSERT_TRUE(open.start()) << qPrintable(open.output());
    ASSERT_TRUE(locked.requireLogin(QStringLiteral("logger"), QStringLiteral("right")));
    ASSERT_TRUE(locked.start()) << qPrintable(locked.output());
    const struct
    {
        const char *name;
        quint16 port;
        const char *password;
        // Texts the answer holds, %1 the broker's host:port.
        QStringList answer;
    } cases[] = {
        {"open broker", open.port(), "", {QStringLiteral("Connected to %1 (MQTT 5)")}},
        {"logged in", locked.port(), "right", {QStringLiteral("Connected to %1 (MQTT 5)")}},
        {"wrong password",
         locked.port(),
         "Wr0ngPass",
         {QStringLiteral("%1 refused the login: "),
          QStringLiteral(" (check username and password)")}},
        {"nothing listens",
         freeLocalPort(),
         "",
         {QStringLiteral("%1 refused the connection: no broker listens there")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        frmMqtt dialog;
        MqttSettings s;
        s.host = QStringLiteral("127.0.0.1");
        s.port = c.port;
        s.topic = Topic;
        s.username = QStringLiteral("logger");
        s.password = QString::fromUtf8(c.password);
        dialog.load(s, {});
        dialog.show();
        QLabel *said = dialog.findChild<QLabel *>(QStringLiteral("lblTest"));
        dialog.findChild<QPushButton *>(QStringLiteral("cmdTest"))->click();
        EXPECT_EQ(said->text(), QStringLiteral("Connecting to %1...").arg(s.brokerText()));
        ASSERT_TRUE(waitFor([&] { return !dialog.testRunning(); }));
        for (const QString &part : c.answer)
            EXPECT_TRUE(
                said->text().contains(QString(part).replace(QStringLiteral("%1"), s.brokerText())))
                << qPrintable(said->text());
        // The password is never shown.
        if (!s.password.isEmpty()) {
            EXPECT_FALSE(said->text().contains(s.password)) << qPrintable(said->text());
        }
    }
}
