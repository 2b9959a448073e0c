// The logger as the system service runs it: `quenovars --service` with no
// display variable at all, against the simulated panel and a real broker of
// the test's own. Readings reach the day file and the broker, an alarm the
// journal and the broker, the daily print its file; a second logger on the
// folder (service or window) is refused; SIGTERM ends it cleanly and leaves
// the folder unlocked.
#include "LoggerProcess.h"
#include "MqttBroker.h"
#include "MqttSubscriber.h"
#include "PanelSimProcess.h"
#include "mqtt/MqttSettingsFile.h"
#include "support/TempProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Sampling time 5 s: the first reading comes about 11 s after the start.
constexpr int FirstReadingMs = 3000 + 13000;
const QString Topic = QStringLiteral("quenovars/e2e/service");

TEST(ServiceE2E, LogsAlarmsAndPublishesWithNoDisplayAndEndsCleanly)
{
    MqttBroker broker;
    ASSERT_TRUE(broker.start()) << qPrintable(broker.output());
    MqttSubscriber historian(QStringLiteral("service-historian"),
                             {Topic, Topic + QStringLiteral("/alarms/events")});
    ASSERT_TRUE(historian.start(broker.port()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return historian.subscribed(); }, 10000));

    TempProgramFolder data;
    // The daily print is due from midnight on: the first cycle prints it,
    // into a file of its own beside the one chosen.
    data.write(QStringLiteral("quenovars.ini"),
               "5,\"00:00\",\"Legend of the service\"\r\n\"A\",\"B\",\"C\",\"D\"\r\n");
    QTemporaryDir prints;
    data.write(QStringLiteral("quenovarsPrinter.ini"),
               "[printer]\nfile=\"" +
                   QDir(prints.path()).filePath(QStringLiteral("chart.pdf")).toUtf8() + "\"\n");
    data.write(QStringLiteral("quenovarsPanel1.ini"), "\"7\",\"9600\",\"\",\"Sim\"\r\n");
    // Whatever the panel says for V01 is above this.
    data.write(QStringLiteral("quenovarsAlarms.ini"), "[V01]\nhigh=-50\n");
    MqttSettings mqtt;
    mqtt.host = QStringLiteral("127.0.0.1");
    mqtt.port = broker.port();
    mqtt.topic = Topic;
    ASSERT_TRUE(MqttSettingsFile::save(data.file(QStringLiteral("quenovarsMqtt.ini")), mqtt).ok);
    PanelSimProcess sim;
    ASSERT_TRUE(sim.start(data.file(QStringLiteral("COM7")))) << qPrintable(sim.output());

    QTemporaryDir home;
    LoggerProcess service(home.path()); // no DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM
    ASSERT_TRUE(service.start(data.path(), QStringLiteral("--service")));
    const QString dayFile = QStringLiteral("quenovarsLog/") +
                            QDate::currentDate().toString(QStringLiteral("yyMMdd.txt"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !data.read(dayFile).isEmpty(); }, FirstReadingMs))
        << qPrintable(service.err());
    const QString journalDay = QStringLiteral("quenovarsAlarms/") +
                               QDate::currentDate().toString(QStringLiteral("yyMMdd.txt"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return data.read(journalDay).contains("\"V01\",\"High\",\"active\""); }, 5000))
        << data.read(journalDay).constData();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return !historian.messages(Topic).empty() &&
                   !historian.messages(Topic + QStringLiteral("/alarms/events")).empty();
        },
        10000))
        << qPrintable(service.err());
    if (!historian.messages(Topic).empty()) {
        EXPECT_TRUE(historian.messages(Topic).front().payload.contains("\"panel\":\"Sim\""));
    }
    EXPECT_TRUE(service.running());
    EXPECT_TRUE(service.err().contains(QStringLiteral("quenovars: service started, logging into")))
        << qPrintable(service.err());
    // The day's chart, drawn off screen, with the operator's legend.
    QStringList printed;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            printed = QDir(prints.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files);
            return !printed.isEmpty();
        },
        10000))
        << qPrintable(service.err());
    if (!printed.isEmpty()) {
        QProcess text;
        text.start(QStringLiteral("pdftotext"),
                   {QDir(prints.path()).filePath(printed.first()), QStringLiteral("-")});
        ASSERT_TRUE(text.waitForFinished(10000));
        EXPECT_TRUE(text.readAllStandardOutput().contains("Legend of the service"));
    }
    // Its outcome in the service's journal, said once and whole.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return service.err().contains(QStringLiteral("quenovars: Graph printed on ")); },
        5000))
        << qPrintable(service.err());
    EXPECT_EQ(service.err().count(QStringLiteral("Graph printed on")), 1)
        << qPrintable(service.err());

    // A second logger on the folder, service or window, is refused.
    for (const QString &mode : {QStringLiteral("--service"), QStringLiteral("--offscreen")}) {
        SCOPED_TRACE(qPrintable(mode));
        LoggerProcess second(home.path());
        ASSERT_TRUE(second.start(data.path(), mode));
        ASSERT_TRUE(second.finished(10000));
        EXPECT_EQ(second.exitCode(), 3) << qPrintable(second.err());
        EXPECT_TRUE(
            second.err().contains(QStringLiteral("quenovars: already running for %1 (pid %2)")
                                      .arg(data.path())
                                      .arg(service.pid())))
            << qPrintable(second.err());
    }

    // SIGTERM, as systemd stops it: a normal end, the folder unlocked.
    const qint64 pid = service.pid();
    service.terminate();
    ASSERT_TRUE(service.finished(10000));
    EXPECT_TRUE(service.exitedNormally());
    EXPECT_EQ(service.exitCode(), 0) << qPrintable(service.err());
    QFile lock(data.file(QStringLiteral("quenovars.lock")));
    EXPECT_FALSE(lock.open(QIODevice::ReadOnly) && lock.readLine().trimmed().toLongLong() == pid);
    LoggerProcess next(home.path());
    ASSERT_TRUE(next.start(data.path(), QStringLiteral("--service")));
    EXPECT_FALSE(next.finished(2000)) << qPrintable(next.err());
    EXPECT_TRUE(next.running());
}

} // namespace
