// The link to a real Mosquitto broker of the test's own: a login the broker
// refuses, TLS that checks who the broker is, at-most-once delivery, and a
// long backlog sent in order once the broker is there.
#include "MqttBroker.h"
#include "MqttE2EReadings.h"
#include "MqttSubscriber.h"
#include "core/StatusLine.h"
#include "mqtt/MqttPublisher.h"
#include "support/ManualClock.h"
#include "support/QtPrinters.h"
#include "support/TestName.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Each waitFor below, and each openssl run, gives up after 30 s.
constexpr int DeadlineMs = 30000;
// Every publisher gets this topic through settingsFor and every historian subscribes to it, so
// messages(Topic) holds what was published.
const QString Topic = QStringLiteral("quenovars/e2e/panel1");
const QString Password = QStringLiteral("Right-Pa55");

// Runs the Qt event loop, so publisher and subscriber sockets are served, until the condition
// holds or DeadlineMs passes; it returns false on timeout, which is why callers ASSERT it.
bool waitFor(const std::function<bool()> &condition)
{
    return QTest::qWaitFor(condition, DeadlineMs);
}

using MqttE2EReadings::reading;

// The port is picked when the broker is constructed, not when it starts, so settings can be built
// for a broker that is not running yet, as the backlog test does.
MqttSettingsFile::Loaded settingsFor(const MqttBroker &broker)
{
    return MqttE2EReadings::settingsFor(broker.port(), Topic);
}

// A publisher with its outbox in a folder of its own.
struct Publisher
{
    // Members are built in declaration order, so dir, clock and status exist before the publisher
    // that is given the outbox path inside dir.
    explicit Publisher(const MqttSettingsFile::Loaded &settings)
        : publisher(settings, QDir(dir.path()).filePath(QStringLiteral("outbox")), clock, status)
    {
        // Started here, so a test can publish right after construction.
        publisher.start();
    }
    bool connected() const { return publisher.link() == MqttState::Link::Connected; }

    // Declared before publisher, so it is destroyed after it and the outbox folder outlives the
    // publisher using it.
    QTemporaryDir dir;
    ManualClock clock;
    StatusLine status;
    MqttPublisher publisher;
};

// A CA, and certificates it signs for the broker.
class Certificates
{
public:
    // Every file it makes lies in this folder, named after the certificate plus an extension.
    explicit Certificates(const QString &folder) : m_folder(folder) {}

    QString file(const QString &name) const { return QDir(m_folder).filePath(name); }

    // A self-signed CA: a new unencrypted (-nodes) P-256 key in name.key, its certificate in
    // name.crt, valid for two days, with common name `name`.
    bool makeCa(const QString &name)
    {
        return openssl({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                        QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                        QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                        QStringLiteral("-keyout"), file(name + QStringLiteral(".key")),
                        QStringLiteral("-out"), file(name + QStringLiteral(".crt")),
                        QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                        QStringLiteral("/CN=") + name});
    }

    // A server certificate signed by `ca` for the names in `altNames`
    // ("IP:127.0.0.1,DNS:localhost").
    bool makeServer(const QString &name, const QString &ca, const QString &altNames)
    {
        // The subjectAltName line goes into its own file and is handed to the signing step via
        // -extfile, so the names are carried by the signed certificate, where the client's host
        // check looks.
        QFile extensions(file(name + QStringLiteral(".ext")));
        if (!extensions.open(QIODevice::WriteOnly))
            return false;
        extensions.write("subjectAltName=" + altNames.toLatin1() + "\n");
        extensions.close();
        // Two steps: a request with a fresh key, then signing it with the CA's .crt and .key; &&
        // skips the signing when the request fails. -CAcreateserial makes the CA's serial file if
        // none exists.
        return openssl({QStringLiteral("req"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                        QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"),
                        QStringLiteral("-nodes"), QStringLiteral("-keyout"),
                        file(name + QStringLiteral(".key")), QStringLiteral("-out"),
                        file(name + QStringLiteral(".csr")), QStringLiteral("-subj"),
                        QStringLiteral("/CN=") + name}) &&
               openssl({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                        file(name + QStringLiteral(".csr")), QStringLiteral("-CA"),
                        file(ca + QStringLiteral(".crt")), QStringLiteral("-CAkey"),
                        file(ca + QStringLiteral(".key")), QStringLiteral("-CAcreateserial"),
                        QStringLiteral("-out"), file(name + QStringLiteral(".crt")),
                        QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-extfile"),
                        extensions.fileName()});
    }

private:
    // Output is merged so a failure can be reported; ADD_FAILURE records it without stopping, and
    // the false return lets the caller's ASSERT end the test.
    bool openssl(const QStringList &arguments)
    {
        QProcess tool;
        tool.setProcessChannelMode(QProcess::MergedChannels);
        tool.start(QStringLiteral("openssl"), arguments);
        // False if openssl did not start, did not finish in time, or exited non-zero.
        const bool done = tool.waitForFinished(DeadlineMs) && tool.exitCode() == 0;
        if (!done)
            ADD_FAILURE() << tool.readAll().constData();
        return done;
    }

    QString m_folder;
};

// The historian logs in correctly; publishers with a wrong and then an empty password must report
// the refusal, keep their reading, and never echo the password.
TEST(MqttBrokerE2E, AWrongLoginIsNamedAndTheRightOneDelivers)
{
    MqttBroker broker;
    ASSERT_TRUE(broker.requireLogin(QStringLiteral("logger"), Password));
    ASSERT_TRUE(broker.start()) << qPrintable(broker.output());
    MqttSubscriber historian(QStringLiteral("login-historian"), {Topic},
                             {QStringLiteral("logger"), Password, {}});
    ASSERT_TRUE(historian.start(broker.port()));
    ASSERT_TRUE(waitFor([&] { return historian.subscribed(); })) << qPrintable(broker.output());

    // A wrong password and an empty one: both must be reported the same way.
    for (const QString &wrong : {QStringLiteral("Wrong-Pa55"), QString()}) {
        MqttSettingsFile::Loaded settings = settingsFor(broker);
        settings.settings.username = QStringLiteral("logger");
        settings.settings.password = wrong;
        // A new publisher each round, with its own outbox, gone at the end of the round.
        Publisher p(settings);
        p.publisher.publish(reading(1));
        ASSERT_TRUE(waitFor([&] {
            return p.publisher.stateText().contains(QStringLiteral("refused the login"));
        })) << qPrintable(p.publisher.stateText());
        const QString text = p.publisher.stateText();
        EXPECT_TRUE(text.contains(QStringLiteral("check username and password")))
            << qPrintable(text);
        // The refused reading stays in the outbox rather than being dropped.
        EXPECT_TRUE(text.contains(QStringLiteral("1 waiting"))) << qPrintable(text);
        // Skipped for the empty password: every text contains the empty string.
        if (!wrong.isEmpty()) {
            EXPECT_FALSE(text.contains(wrong));
        }
    }

    MqttSettingsFile::Loaded settings = settingsFor(broker);
    settings.settings.username = QStringLiteral("logger");
    settings.settings.password = Password;
    Publisher p(settings);
    p.publisher.publish(reading(7));
    ASSERT_TRUE(waitFor([&] { return historian.messages(Topic).size() == 1; }))
        << qPrintable(p.publisher.stateText());
    // json(1): this publisher's outbox is new, so its only reading carries seq 1 although it is
    // reading 7.
    EXPECT_EQ(historian.messages(Topic).front().payload, reading(7).json(1));
    // Even on success the password must not appear in the state text.
    EXPECT_FALSE(p.publisher.stateText().contains(Password));
}

class MqttTls : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_certs.makeCa(QStringLiteral("plant-ca")));
        ASSERT_TRUE(m_certs.makeCa(QStringLiteral("other-ca")));
        ASSERT_TRUE(m_certs.makeServer(QStringLiteral("broker"), QStringLiteral("plant-ca"),
                                       QStringLiteral("IP:127.0.0.1,DNS:localhost")));
        ASSERT_TRUE(m_certs.makeServer(QStringLiteral("elsewhere"), QStringLiteral("plant-ca"),
                                       QStringLiteral("DNS:broker.elsewhere.example")));
    }

    // Declared before m_certs, so its path exists when m_certs is initialized from it.
    QTemporaryDir m_dir;
    Certificates m_certs{m_dir.path()};
};

TEST_F(MqttTls, TheBrokerMustProveItIsTheHostNamedByTheCa)
{
    MqttBroker broker;
    broker.useTls(m_certs.file(QStringLiteral("plant-ca.crt")),
                  m_certs.file(QStringLiteral("broker.crt")),
                  m_certs.file(QStringLiteral("broker.key")));
    ASSERT_TRUE(broker.start()) << qPrintable(broker.output());

    struct Case
    {
        const char *name;
        bool tls;
        QString caFile;
        // %1 is the port and %2 the CA file; a reason ends at "(" because the detail that follows
        // is not checked.
        const char *reason; // empty: it connects
    };
    const Case cases[] = {
        {"the plant's CA", true, m_certs.file(QStringLiteral("plant-ca.crt")), ""},
        {"another CA", true, m_certs.file(QStringLiteral("other-ca.crt")),
         "TLS with 127.0.0.1:%1 failed: the broker's certificate is not trusted by the CA file "
         "%2 ("},
        {"the system's CAs", true, QString(),
         "TLS with 127.0.0.1:%1 failed: the broker's certificate is not trusted by the "
         "system's CAs ("},
        {"no TLS to a TLS port", false, QString(), "127.0.0.1:%1 closed the connection"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MqttSettingsFile::Loaded settings = settingsFor(broker);
        settings.settings.tls = c.tls;
        settings.settings.caFile = c.caFile;
        Publisher p(settings);
        p.publisher.publish(reading(1));
        // An empty reason means the link must connect and empty the outbox.
        if (QByteArray(c.reason).isEmpty()) {
            ASSERT_TRUE(waitFor([&] { return p.connected() && p.publisher.waiting() == 0; }))
                << qPrintable(p.publisher.stateText());
            continue;
        }
        QString reason = QString::fromUtf8(c.reason).arg(broker.port());
        // Only the reason naming a CA file still holds %2 once the port is filled in.
        if (reason.contains(QLatin1String("%2")))
            reason = reason.arg(c.caFile);
        ASSERT_TRUE(waitFor([&] { return p.publisher.stateText().contains(reason); }))
            << qPrintable(p.publisher.stateText());
        // A failed TLS link keeps the reading waiting.
        EXPECT_EQ(p.publisher.waiting(), 1);
    }
}

TEST_F(MqttTls, ACertificateForAnotherHostIsRefusedEvenFromThePlantsCa)
{
    MqttBroker broker;
    broker.useTls(m_certs.file(QStringLiteral("plant-ca.crt")),
                  m_certs.file(QStringLiteral("elsewhere.crt")),
                  m_certs.file(QStringLiteral("elsewhere.key")));
    ASSERT_TRUE(broker.start()) << qPrintable(broker.output());
    MqttSettingsFile::Loaded settings = settingsFor(broker);
    settings.settings.tls = true;
    settings.settings.caFile = m_certs.file(QStringLiteral("plant-ca.crt"));
    Publisher p(settings);
    p.publisher.publish(reading(1));
    ASSERT_TRUE(waitFor([&] {
        return p.publisher.stateText().contains(
            QStringLiteral("TLS with 127.0.0.1:%1 failed: the broker's certificate is not for "
                           "host 127.0.0.1 (name mismatch)")
                .arg(broker.port()));
    })) << qPrintable(p.publisher.stateText());
    EXPECT_EQ(p.publisher.waiting(), 1);
}

TEST(MqttBrokerE2E, AtMostOnceDeliversTooAndEmptiesTheOutbox)
{
    MqttBroker broker;
    ASSERT_TRUE(broker.start()) << qPrintable(broker.output());
    MqttSubscriber historian(QStringLiteral("qos0-historian"), {Topic});
    ASSERT_TRUE(historian.start(broker.port()));
    ASSERT_TRUE(waitFor([&] { return historian.subscribed(); }));
    MqttSettingsFile::Loaded settings = settingsFor(broker);
    // At most once: nothing is acknowledged, yet the outbox must still empty.
    settings.settings.qos = 0;
    Publisher p(settings);
    // Connected first, so all five go over a live link.
    ASSERT_TRUE(waitFor([&] { return p.connected(); })) << qPrintable(p.publisher.stateText());
    for (int i = 1; i <= 5; ++i)
        p.publisher.publish(reading(i));
    ASSERT_TRUE(waitFor([&] { return historian.messages(Topic).size() == 5; }));
    ASSERT_TRUE(waitFor([&] { return p.publisher.waiting() == 0; }));
    // The exact text shows that nothing is counted as waiting once the link is up.
    EXPECT_TRUE(waitFor([&] {
        return p.publisher.stateText() == QStringLiteral("MQTT: connected");
    })) << qPrintable(p.publisher.stateText());
}

// A broker away for a long while: thousands of readings wait and then go out
// in order, each once, through the window of readings in flight.
TEST(MqttBrokerE2E, ALongBacklogGoesOutInOrderWhenTheBrokerComes)
{
    constexpr int Count = 3000;
    // Not started yet: its port is picked, but nothing listens there, so the publisher's link goes
    // down.
    MqttBroker broker;
    // Unpaced, so that the window alone sets the speed (the pace has tests
    // of its own).
    MqttSettingsFile::Loaded settings = settingsFor(broker);
    // No rate limit, so only the window of readings in flight sets the speed.
    settings.settings.maxRate = 0;
    Publisher p(settings);
    for (int i = 1; i <= Count; ++i)
        p.publisher.publish(reading(i));
    // All 3000 readings are in the outbox before the broker exists.
    ASSERT_TRUE(waitFor([&] { return p.publisher.link() == MqttState::Link::Down; }));
    EXPECT_TRUE(p.publisher.stateText().contains(QStringLiteral("%1 waiting").arg(Count)))
        << qPrintable(p.publisher.stateText());

    // Started on the port the publisher was already given, so its retries find it.
    ASSERT_TRUE(broker.start()) << qPrintable(broker.output());
    MqttSubscriber historian(QStringLiteral("backlog-historian"), {Topic});
    ASSERT_TRUE(historian.start(broker.port()));
    ASSERT_TRUE(waitFor([&] { return historian.subscribed(); }));
    // The historian subscribed first only if the link had not reconnected
    // yet; what it is sure to get is every reading from its first on.
    ASSERT_TRUE(waitFor([&] { return p.publisher.waiting() == 0; }))
        << qPrintable(p.publisher.stateText());
    // Done only when the last reading, seq 3000, has arrived.
    ASSERT_TRUE(waitFor([&] {
        const auto got = historian.messages(Topic);
        return !got.empty() &&
               QJsonDocument::fromJson(got.back().payload)["seq"].toInteger() == Count;
    }));
    const auto got = historian.messages(Topic);
    // previous begins one below the first seq received, so the loop checks that every seq from
    // there on arrives exactly once and in order.
    qint64 previous = QJsonDocument::fromJson(got.front().payload)["seq"].toInteger() - 1;
    for (const MqttSubscriber::Message &m : got) {
        const qint64 seq = QJsonDocument::fromJson(m.payload)["seq"].toInteger();
        ASSERT_EQ(seq, previous + 1);
        // In a fresh outbox reading i gets seq i, so each payload must match the reading built
        // from its own seq.
        ASSERT_EQ(m.payload, reading(int(seq)).json(seq));
        previous = seq;
    }
}

} // namespace
