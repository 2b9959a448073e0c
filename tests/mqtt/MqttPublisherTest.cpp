// The link to the broker where there is no broker: each kind of failure says
// why on the state text, the readings wait in the outbox, and the cycle's
// publish() never waits for the link.
#include "mqtt/MqttPublisher.h"
#include "core/StatusLine.h"
#include "mqtt/FreePort.h"
#include "support/ManualClock.h"
#include "support/QtPrinters.h"
#include "support/TestName.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

constexpr int DeadlineMs = 20000;
const QString Password = QStringLiteral("Pa55-w0rd!");

ReadingMessage reading(int i)
{
    ReadingMessage m;
    m.time = QDateTime(QDate(2024, 12, 3), QTime(9, 7)).addSecs(10 * i);
    m.values = {float(i), 0, 0, 0};
    return m;
}

struct Case
{
    const char *name;
    std::function<void(MqttSettingsFile::Loaded &)> set;
    const char *reason;
};

class MqttPublisherFailures : public ::testing::TestWithParam<Case>
{
};

TEST_P(MqttPublisherFailures, SayWhyAndKeepTheReadings)
{
    QTemporaryDir dir;
    ManualClock clock;
    MqttSettingsFile::Loaded loaded;
    loaded.found = true;
    loaded.settings.host = QStringLiteral("127.0.0.1");
    loaded.settings.port = freeLocalPort();
    loaded.settings.topic = QStringLiteral("quenovars/test/panel1");
    loaded.settings.username = QStringLiteral("logger");
    loaded.settings.password = Password;
    GetParam().set(loaded);
    const QString outbox = QDir(dir.path()).filePath(QStringLiteral("outbox"));

    StatusLine status;
    MqttPublisher publisher(loaded, outbox, clock, status);
    QSignalSpy changed(&status, &StatusLine::changed);
    publisher.start();
    for (int i = 1; i <= 3; ++i)
        publisher.publish(reading(i));
    EXPECT_EQ(publisher.waiting(), 3);

    const QString reason = QString::fromUtf8(GetParam().reason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return publisher.stateText().contains(reason); }, DeadlineMs))
        << qPrintable(publisher.stateText());
    const QString text = publisher.stateText();
    EXPECT_TRUE(text.contains(QStringLiteral("3 waiting"))) << qPrintable(text);
    EXPECT_FALSE(text.contains(Password)) << qPrintable(text);
    // The status line has it, as the last lines of its tooltip.
    EXPECT_EQ(status.detail(MqttPublisher::StateDetail), text);
    EXPECT_TRUE(status.shownStatus().toolTip.endsWith(text)) << qPrintable(text);
    ASSERT_FALSE(changed.isEmpty());
    for (const QList<QVariant> &signal : changed)
        EXPECT_FALSE(signal.at(0).value<PanelStatus>().toolTip.contains(Password));
    // The readings are on disk, in the outbox.
    const QStringList segments = QDir(outbox).entryList({QStringLiteral("*.jsonl")}, QDir::Files);
    ASSERT_EQ(segments.size(), 1);
    QFile segment(QDir(outbox).filePath(segments.first()));
    ASSERT_TRUE(segment.open(QIODevice::ReadOnly));
    EXPECT_EQ(segment.readAll().count('\n'), 3);
}

INSTANTIATE_TEST_SUITE_P(
    Link, MqttPublisherFailures,
    ::testing::Values(Case{"no broker on the port", [](MqttSettingsFile::Loaded &) {},
                           "down since 09:07, 3 waiting: 127.0.0.1:"},
                      Case{"nothing listens", [](MqttSettingsFile::Loaded &) {},
                           "refused the connection: no broker listens there"},
                      Case{"a host that does not resolve",
                           [](MqttSettingsFile::Loaded &l) {
                               l.settings.host = QStringLiteral("no-such.invalid");
                           },
                           "the broker's host \"no-such.invalid\" cannot be found"},
                      Case{"a CA file that is not there",
                           [](MqttSettingsFile::Loaded &l) {
                               l.settings.tls = true;
                               l.settings.caFile = QStringLiteral("/nonexistent/plant-ca.pem");
                           },
                           "the CA file /nonexistent/plant-ca.pem cannot be read"},
                      Case{"settings with problems send nothing",
                           [](MqttSettingsFile::Loaded &l) {
                               l.problems << QStringLiteral(
                                   "qos \"2\" in quenovarsMqtt.ini is neither 0 nor 1");
                           },
                           "MQTT: not publishing, 3 waiting: qos \"2\""}),
    [](const ::testing::TestParamInfo<Case> &param) { return testName(param.param.name); });

// Readings' outboxes of earlier runs read as they did: the alarm events keep
// to a folder of their own inside, with numbers of their own, and both wait
// through a restart.
TEST(MqttPublisher, AlarmEventsWaitInAFolderOfTheirOwnThroughARestart)
{
    QTemporaryDir dir;
    ManualClock clock;
    MqttSettingsFile::Loaded loaded;
    loaded.found = true;
    loaded.settings.host = QStringLiteral("127.0.0.1");
    loaded.settings.port = freeLocalPort();
    loaded.settings.topic = QStringLiteral("quenovars/test/panel1");
    const QString outbox = QDir(dir.path()).filePath(QStringLiteral("outbox"));
    const auto lines = [](const QString &folder) {
        QByteArray all;
        for (const QString &name :
             QDir(folder).entryList({QStringLiteral("*.jsonl")}, QDir::Files, QDir::Name)) {
            QFile segment(QDir(folder).filePath(name));
            if (segment.open(QIODevice::ReadOnly))
                all += segment.readAll();
        }
        return all.split('\n');
    };
    {
        StatusLine status;
        MqttPublisher publisher(loaded, outbox, clock, status);
        publisher.start();
        publisher.publish(reading(1));
        publisher.publishAlarmEvent(R"({"source":"V01","event":"active"})");
        publisher.publish(reading(2));
        EXPECT_EQ(publisher.waiting(), 2);
        EXPECT_EQ(publisher.alarmEventsWaiting(), 1);
    }
    const QList<QByteArray> readings = lines(outbox);
    ASSERT_EQ(readings.size(), 3); // and the empty piece after the last LF
    EXPECT_TRUE(readings[0].startsWith("1 ")) << readings[0].constData();
    EXPECT_TRUE(readings[1].startsWith("2 ")) << readings[1].constData();
    const QList<QByteArray> events = lines(QDir(outbox).filePath(QStringLiteral("alarms")));
    ASSERT_EQ(events.size(), 2);
    EXPECT_TRUE(events[0].startsWith("1 ")) << events[0].constData();
    EXPECT_TRUE(events[0].endsWith(R"({"source":"V01","event":"active","seq":1})"))
        << events[0].constData();

    StatusLine status;
    MqttPublisher again(loaded, outbox, clock, status);
    again.start();
    EXPECT_EQ(again.waiting(), 2);
    EXPECT_EQ(again.alarmEventsWaiting(), 1);
    EXPECT_TRUE(again.stateText().contains(QStringLiteral("2 readings and 1 alarm event waiting")))
        << qPrintable(again.stateText());
}

} // namespace
