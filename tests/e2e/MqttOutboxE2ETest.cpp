// The outbox against a real Mosquitto broker of the test's own: a reading
// damaged on disk while the broker is away never reaches a subscriber and
// holds none of the others up; an outbox folder that cannot be written still
// sends what is in it and what comes new.
#include "MqttBroker.h"
#include "MqttE2EReadings.h"
#include "MqttSubscriber.h"
#include "core/StatusLine.h"
#include "mqtt/MqttLink.h"
#include "mqtt/MqttOutbox.h"
#include "mqtt/MqttPublisher.h"
#include "mqtt/MqttState.h"
#include "mqtt/ReadOnlyFolder.h"
#include "support/ManualClock.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <cerrno>
#include <functional>
#include <gtest/gtest.h>
#include <mosquitto.h>
#include <unistd.h>

namespace {

constexpr int DeadlineMs = 30000;
const QString Topic = QStringLiteral("quenovars/e2e/outbox");

bool waitFor(const std::function<bool()> &condition)
{
    return QTest::qWaitFor(condition, DeadlineMs);
}

using MqttE2EReadings::reading;

MqttSettingsFile::Loaded settingsFor(const MqttBroker &broker)
{
    return MqttE2EReadings::settingsFor(broker.port(), Topic);
}

// The seqs the historian got, in order; every payload must be the reading
// of its seq, whole.
std::vector<qint64> received(const MqttSubscriber &historian)
{
    std::vector<qint64> seqs;
    for (const MqttSubscriber::Message &m : historian.messages(Topic)) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(m.payload, &error);
        EXPECT_TRUE(document.isObject()) << m.payload.constData();
        const qint64 seq = document[QStringLiteral("seq")].toInteger();
        EXPECT_EQ(m.payload, reading(int(seq)).json(seq));
        seqs.push_back(seq);
    }
    return seqs;
}

bool got(const MqttSubscriber &historian, qint64 seq)
{
    for (const MqttSubscriber::Message &m : historian.messages(Topic))
        if (QJsonDocument::fromJson(m.payload)[QStringLiteral("seq")].toInteger() == seq)
            return true;
    return false;
}

// The link as the publisher runs it, on this thread, with the outbox in the
// test's hands (its count of damaged readings is not on the tooltip yet).
struct OutboxLink
{
    OutboxLink(const MqttSettings &settings, const QString &folder)
        : outbox(folder), link(settings, outbox)
    {
        mosquitto_lib_init();
        QObject::connect(&link, &MqttLink::linkChanged, [this](int state, const QString &) {
            linkState = MqttState::Link(state);
        });
        opened = outbox.open();
        link.start();
    }
    ~OutboxLink()
    {
        link.stop();
        mosquitto_lib_cleanup();
    }
    void publish(const ReadingMessage &message)
    {
        outbox.append(message);
        link.appended();
    }

    MqttOutbox outbox;
    MqttLink link;
    Outcome opened;
    MqttState::Link linkState = MqttState::Link::Connecting;
};

TEST(MqttOutboxE2E, AReadingDamagedOnDiskIsNeverSentAndTheOthersGoOnceInOrder)
{
    MqttBroker broker;
    ASSERT_TRUE(broker.start()) << qPrintable(broker.output());
    MqttSubscriber historian(QStringLiteral("damage-historian"), {Topic});
    ASSERT_TRUE(historian.start(broker.port()));
    ASSERT_TRUE(waitFor([&] { return historian.subscribed(); }));
    // The broker goes away; it keeps the historian's session.
    broker.stop();

    QTemporaryDir dir;
    const QString folder = QDir(dir.path()).filePath(QStringLiteral("outbox"));
    OutboxLink p(settingsFor(broker).settings, folder);
    ASSERT_TRUE(p.opened.ok) << qPrintable(p.opened.reason);
    for (int i = 1; i <= 6; ++i)
        p.publish(reading(i));
    ASSERT_TRUE(waitFor([&] { return p.linkState == MqttState::Link::Down; }));
    EXPECT_EQ(p.outbox.waiting(), 6);

    // One byte of reading 3's JSON goes bad on the disk: no longer JSON.
    QFile segment(QDir(folder).filePath(QStringLiteral("000000000001.jsonl")));
    ASSERT_TRUE(segment.open(QIODevice::ReadWrite));
    const QByteArray bytes = segment.readAll();
    const qsizetype line = bytes.indexOf("\n3 ");
    const qsizetype colon = bytes.indexOf("\"values\":", line) + 8;
    ASSERT_TRUE(line > 0 && colon > line && colon < bytes.indexOf('\n', line + 1));
    segment.seek(colon);
    segment.write(";");
    segment.close();

    ASSERT_TRUE(broker.start()) << qPrintable(broker.output());
    ASSERT_TRUE(waitFor([&] { return p.outbox.waiting() == 0 && got(historian, 6); }))
        << p.outbox.waiting() << " waiting";
    EXPECT_EQ(received(historian), (std::vector<qint64>{1, 2, 4, 5, 6}));
    EXPECT_EQ(p.outbox.damaged(), 1);
    EXPECT_EQ(p.outbox.acknowledged(), 6);
}

TEST(MqttOutboxE2E, AnOutboxThatCannotBeWrittenStillSendsWhatIsInItAndWhatComesNew)
{
    MqttBroker broker;
    QTemporaryDir dir;
    const QString folder = QDir(dir.path()).filePath(QStringLiteral("outbox"));
    ManualClock clock;
    StatusLine status;
    {
        // Readings wait while the broker is away; then the program ends.
        MqttPublisher first(settingsFor(broker), folder, clock, status);
        first.start();
        for (int i = 1; i <= 3; ++i)
            first.publish(reading(i));
        ASSERT_TRUE(waitFor([&] { return first.link() == MqttState::Link::Down; }));
    }
    ReadOnlyFolder readOnly(folder);
    if (!readOnly.ok())
        GTEST_SKIP() << qPrintable(readOnly.why());

    ASSERT_TRUE(broker.start()) << qPrintable(broker.output());
    MqttSubscriber historian(QStringLiteral("read-only-historian"), {Topic});
    ASSERT_TRUE(historian.start(broker.port()));
    ASSERT_TRUE(waitFor([&] { return historian.subscribed(); }));

    MqttPublisher second(settingsFor(broker), folder, clock, status);
    second.start();
    for (int i = 4; i <= 5; ++i)
        second.publish(reading(i));
    ASSERT_TRUE(waitFor([&] { return got(historian, 5) && second.waiting() == 0; }))
        << qPrintable(second.stateText());
    EXPECT_EQ(received(historian), (std::vector<qint64>{1, 2, 3, 4, 5}));
    const QString cannot = ::geteuid() == 0 ? qt_error_string(EROFS) : qt_error_string(EACCES);
    EXPECT_TRUE(second.stateText().contains(cannot)) << qPrintable(second.stateText());
}

} // namespace
