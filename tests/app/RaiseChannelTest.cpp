/*
 * Checks the local socket by which a second start asks the running logger for its window. A
 * RaiseChannel listens under serverName(key), runs its callback on each request and answers Raised
 * or CannotRaise from what the callback returns; the static ask() connects, sends the request and
 * waits at most the given time, giving NoAnswer when nobody answers. Names differ per lock key and
 * per user, a listener that starts late is waited for, a socket file left behind is replaced, and
 * any other message is dropped unanswered.
 */
#include "app/RaiseChannel.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QLocalSocket>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using Answer = RaiseChannel::Answer;

// A lock key of this test's own, so that no running logger answers.
QString testKey(const char *name)
{
    // The pid in the key keeps concurrent test runs apart; the key is only a string and names no
    // real folder.
    return QStringLiteral("/raise-channel-test/%1/%2/quenovars.lock")
        .arg(QCoreApplication::applicationPid())
        .arg(QLatin1String(name));
}

TEST(RaiseChannel, TheRunningLoggerIsAskedToRaiseItsWindowAndSaysWhetherItCould)
{
    for (bool canRaise : {true, false}) {
        int raised = 0;
        RaiseChannel channel([&] {
            ++raised;
            return canRaise;
        });
        ASSERT_TRUE(channel.listen(testKey("answers"))) << qPrintable(channel.errorString());
        EXPECT_EQ(RaiseChannel::ask(testKey("answers"), 2s),
                  canRaise ? Answer::Raised : Answer::CannotRaise);
        EXPECT_EQ(raised, 1) << canRaise;
    }
}

TEST(RaiseChannel, OneNamePerFolderAndUser)
{
    const QString name = RaiseChannel::serverName(testKey("a"));
    EXPECT_EQ(RaiseChannel::serverName(testKey("a")), name);
    EXPECT_NE(RaiseChannel::serverName(testKey("b")), name);
    EXPECT_TRUE(name.contains(QStringLiteral("-%1-").arg(::getuid()))) << qPrintable(name);
    // A logger on another folder does not answer for this one.
    int raised = 0;
    RaiseChannel other([&] { return ++raised > 0; });
    ASSERT_TRUE(other.listen(testKey("b")));
    EXPECT_EQ(RaiseChannel::ask(testKey("a"), 300ms), Answer::NoAnswer);
    EXPECT_EQ(raised, 0);
}

TEST(RaiseChannel, ALoggerThatIsStillStartingIsWaitedFor)
{
    int raised = 0;
    RaiseChannel channel([&] { return ++raised > 0; });
    // ask() blocks for up to 2 s, so this timer can only fire, and the late channel only answer,
    // if ask() lets the event loop run while it waits.
    QTimer::singleShot(300ms, [&] { channel.listen(testKey("starting")); });
    EXPECT_EQ(RaiseChannel::ask(testKey("starting"), 2s), Answer::Raised);
    EXPECT_EQ(raised, 1);
}

// The socket of a logger that was killed stays behind as a file nobody
// listens on; the next logger on the folder listens in its place.
TEST(RaiseChannel, ASocketLeftByAKilledLoggerIsReplaced)
{
    // Qt puts a local socket with a relative name in the temporary folder, so this is the file the
    // channel would use.
    const QByteArray path =
        QDir(QDir::tempPath()).filePath(RaiseChannel::serverName(testKey("left"))).toLocal8Bit();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(size_t(path.size()), sizeof(address.sun_path));
    std::copy(path.begin(), path.end(), address.sun_path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // Binding creates the socket file; closing it without unlinking leaves a file nobody listens
    // on, as a killed logger would.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
    ::close(fd);
    EXPECT_EQ(RaiseChannel::ask(testKey("left"), 300ms), Answer::NoAnswer);

    int raised = 0;
    RaiseChannel channel([&] { return ++raised > 0; });
    ASSERT_TRUE(channel.listen(testKey("left"))) << qPrintable(channel.errorString());
    EXPECT_EQ(RaiseChannel::ask(testKey("left"), 2s), Answer::Raised);
    EXPECT_EQ(raised, 1);
}

// Whatever else comes over the socket raises nothing and is not answered.
TEST(RaiseChannel, NothingButTheRequestRaises)
{
    int raised = 0;
    RaiseChannel channel([&] { return ++raised > 0; });
    ASSERT_TRUE(channel.listen(testKey("other")));
    // Near misses of the request: other words, extra words, capitals, 100 bytes with no line end,
    // a leading space.
    const QByteArray messages[] = {"hello\n", "raise now\n", "RAISE\n", QByteArray(100, 'r'),
                                   QByteArray("raise\n").prepend(' ')};
    for (const QByteArray &message : messages) {
        QLocalSocket socket;
        socket.connectToServer(RaiseChannel::serverName(testKey("other")));
        ASSERT_TRUE(socket.waitForConnected(2000));
        socket.write(message);
        // The channel hangs up on each of them, and nothing is read back.
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return socket.state() == QLocalSocket::UnconnectedState; }, 2000))
            << message.constData();
        EXPECT_TRUE(socket.readAll().isEmpty()) << message.constData();
    }
    EXPECT_EQ(raised, 0);
}

} // namespace
