#include "app/ServiceNotifier.h"

#include <QByteArrayList>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// systemd's side: a datagram socket in a folder of the test's own, named in
// NOTIFY_SOCKET, and the watchdog's variables cleared. The environment is put
// back as it was afterwards.
class ServiceNotifierTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char *name : Variables) {
            if (qEnvironmentVariableIsSet(name))
                m_saved.append({name, qgetenv(name)});
            qunsetenv(name);
        }
        ASSERT_TRUE(m_folder.isValid());
        m_path = m_folder.filePath(QStringLiteral("notify")).toLocal8Bit();
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        ASSERT_LT(size_t(m_path.size()), sizeof(address.sun_path));
        std::copy(m_path.begin(), m_path.end(), address.sun_path);
        m_socket = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        ASSERT_GE(m_socket, 0);
        ASSERT_EQ(::bind(m_socket, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
    }

    void TearDown() override
    {
        if (m_socket >= 0)
            ::close(m_socket);
        for (const char *name : Variables)
            qunsetenv(name);
        for (const auto &[name, value] : m_saved)
            qputenv(name, value);
    }

    void listen() { qputenv("NOTIFY_SOCKET", m_path); }

    // Every datagram that arrived since the last call. sd_notify has sent
    // its datagram before it returns, so nothing needs waiting for.
    QByteArrayList received()
    {
        QByteArrayList datagrams;
        QByteArray buffer(64 * 1024, '\0');
        for (;;) {
            const ssize_t n = ::recv(m_socket, buffer.data(), size_t(buffer.size()), 0);
            if (n < 0)
                return datagrams;
            datagrams.append(buffer.left(n));
        }
    }

    static constexpr const char *Variables[] = {"NOTIFY_SOCKET", "WATCHDOG_USEC", "WATCHDOG_PID"};
    QList<std::pair<const char *, QByteArray>> m_saved;
    QTemporaryDir m_folder;
    QByteArray m_path;
    int m_socket = -1;
};

TEST_F(ServiceNotifierTest, EachCallIsOneMessageToSystemd)
{
    listen();
    ServiceNotifier notifier;
    EXPECT_TRUE(notifier.active());
    const struct
    {
        std::function<bool()> call;
        QByteArray message;
    } cases[] = {
        {[&] { return notifier.ready(QStringLiteral("Logging COM1 = /dev/ttyUSB0 every 10 s")); },
         "READY=1\nSTATUS=Logging COM1 = /dev/ttyUSB0 every 10 s"},
        {[&] { return notifier.alive(); }, "WATCHDOG=1"},
        {[&] { return notifier.setStatus(QStringLiteral("COM Port Error! Čačak 23,5 °C")); },
         "STATUS=COM Port Error! \xC4\x8C"
         "a\xC4\x8D"
         "ak 23,5 \xC2\xB0"
         "C"},
        {[&] { return notifier.setStatus(QString()); }, "STATUS="},
        {[&] { return notifier.stopping(); }, "STOPPING=1"},
    };
    for (const auto &c : cases) {
        EXPECT_TRUE(c.call()) << c.message.constData();
        EXPECT_EQ(received(), QByteArrayList{c.message});
    }
}

// The status comes from the status line, which names files and devices: a
// line end in one must not become an order to systemd, and a long one must
// not make the whole message too long for systemd to take (READY=1 with it).
TEST_F(ServiceNotifierTest, AStatusStaysOneLineThatSystemdTakes)
{
    listen();
    ServiceNotifier notifier;

    EXPECT_TRUE(notifier.ready(QStringLiteral("COM3 -> /dev/pts/3\nWATCHDOG=trigger\r\n\tx") +
                               QChar(0) + QStringLiteral("STOPPING=1")));
    QByteArrayList datagrams = received();
    ASSERT_EQ(datagrams.size(), 1);
    EXPECT_EQ(
        datagrams.first().split('\n'),
        (QByteArrayList{"READY=1", "STATUS=COM3 -> /dev/pts/3 WATCHDOG=trigger   x STOPPING=1"}));

    // Every character two bytes long, so that a cut can fall inside one.
    const QString longText = QStringLiteral("X") + QString(20000, QChar(0x0416));
    EXPECT_TRUE(notifier.ready(longText));
    datagrams = received();
    ASSERT_EQ(datagrams.size(), 1);
    const QByteArray &message = datagrams.first();
    EXPECT_LT(message.size(), 4096);
    ASSERT_TRUE(message.startsWith("READY=1\nSTATUS=X\xD0\x96"));
    // Cut at a whole character: no broken one at the end.
    const QString status = QString::fromUtf8(message.mid(qsizetype(strlen("READY=1\nSTATUS="))));
    EXPECT_FALSE(status.contains(QChar::ReplacementCharacter));
    EXPECT_TRUE(longText.startsWith(status));
    EXPECT_GE(status.size(), 400);
}

TEST_F(ServiceNotifierTest, TheWatchdogIntervalIsThatOfThisProcessOnly)
{
    const QByteArray self = QByteArray::number(::getpid());
    const struct
    {
        const char *usec;
        QByteArray pid;
        std::chrono::microseconds interval;
    } cases[] = {
        {nullptr, {}, 0us},                       // no watchdog
        {"60000000", {}, 60s},                    // no process named: ours
        {"60000000", self, 60s},                  // ours
        {"60000000", QByteArray::number(1), 0us}, // another process's (a child inherited it)
        {"0", self, 0us},
        {"sixty", self, 0us},
    };
    listen();
    for (const auto &c : cases) {
        qunsetenv("WATCHDOG_USEC");
        qunsetenv("WATCHDOG_PID");
        if (c.usec)
            qputenv("WATCHDOG_USEC", c.usec);
        if (!c.pid.isEmpty())
            qputenv("WATCHDOG_PID", c.pid);
        EXPECT_EQ(ServiceNotifier().watchdogInterval(), c.interval)
            << (c.usec ? c.usec : "(none)") << " pid " << c.pid.constData();
    }
}

TEST_F(ServiceNotifierTest, WithoutSystemdNothingIsSentAndNothingFails)
{
    qputenv("WATCHDOG_USEC", "60000000");
    ServiceNotifier notifier;
    EXPECT_FALSE(notifier.active());
    EXPECT_EQ(notifier.watchdogInterval(), 0us);
    // Decided once: a NOTIFY_SOCKET that appears later is not looked at.
    listen();
    EXPECT_TRUE(notifier.ready(QStringLiteral("Logging")));
    EXPECT_TRUE(notifier.alive());
    EXPECT_TRUE(notifier.setStatus(QStringLiteral("x")));
    EXPECT_TRUE(notifier.stopping());
    EXPECT_TRUE(received().isEmpty());
}

// systemd gone (its socket removed) is told to the caller, and the calls
// return at once.
TEST_F(ServiceNotifierTest, ASocketNobodyListensOnIsAFailedMessage)
{
    listen();
    ServiceNotifier notifier;
    ::close(m_socket);
    m_socket = -1;
    ASSERT_EQ(::unlink(m_path.constData()), 0);
    EXPECT_FALSE(notifier.ready(QStringLiteral("Logging")));
    EXPECT_FALSE(notifier.alive());
    EXPECT_FALSE(notifier.stopping());
}

} // namespace
