/*
 * Carries one raise request between two starts on the same data folder, over a local socket named
 * from a hash of the user and the folder's lock key. The running logger listens and answers each
 * complete line, replying only to the exact request. A second start connects, checks the peer's
 * user, sends the request and waits for a one-line reply, retrying while nobody listens, until a
 * deadline.
 */
#include "app/RaiseChannel.h"

#include <QCryptographicHash>
#include <QEventLoop>
#include <QLocalSocket>
#include <QTimer>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/socket.h>
#endif

namespace {
const QByteArray Request = QByteArrayLiteral("raise\n");
const QByteArray RaisedReply = QByteArrayLiteral("raised\n");
const QByteArray CannotRaiseReply = QByteArrayLiteral("cannot raise\n");
// Longer than any line either side sends.
constexpr qint64 MaxLine = 32;
constexpr std::chrono::milliseconds RetryAfter{100};

QString userId()
{
#ifdef Q_OS_UNIX
    return QString::number(::getuid());
#else
    return qEnvironmentVariable("USERNAME");
#endif
}

// Whether the program at the other end runs as this user. The name lives in a
// folder every user can write to, so someone else could have taken it first;
// only our own logger's answer counts.
bool peerIsThisUser(const QLocalSocket &socket)
{
#ifdef Q_OS_LINUX
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) ==
               0 &&
           peer.uid == ::getuid();
#else
    Q_UNUSED(socket);
    return true;
#endif
}
} // namespace

QString RaiseChannel::serverName(const QString &lockKey)
{
    // SHA-256 of user and key, hex-encoded and cut to its first 24 characters, keeps the name
    // short and the same for every spelling of the folder, since the key is already canonical.
    const QByteArray hash =
        QCryptographicHash::hash((userId() + QLatin1Char('\n') + lockKey).toUtf8(),
                                 QCryptographicHash::Sha256)
            .toHex()
            .left(24);
    return QStringLiteral("quenovars-%1-%2").arg(userId(), QLatin1String(hash));
}

RaiseChannel::RaiseChannel(std::function<bool()> raise, QObject *parent)
    : QObject(parent), m_raise(std::move(raise))
{
    // UserAccessOption restricts the socket to the user who runs this server.
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server.nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { answer(socket); });
        }
    });
}

bool RaiseChannel::listen(const QString &lockKey)
{
    const QString name = serverName(lockKey);
    if (m_server.listen(name))
        return true;
    // Only the holder of the folder's lock listens on this name, so whatever
    // is there was left by a logger that ended without closing it.
    if (m_server.serverError() != QAbstractSocket::AddressInUseError)
        return false;
    QLocalServer::removeServer(name);
    return m_server.listen(name);
}

void RaiseChannel::answer(QLocalSocket *socket)
{
    // A partial line waits for more data, but more than MaxLine bytes without a line end drops the
    // connection, so a client cannot make the buffer grow.
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > MaxLine)
            socket->abort();
        return;
    }
    // Anything but the exact request gets no reply, and the connection is closed either way.
    if (socket->readLine(MaxLine) == Request)
        socket->write(m_raise() ? RaisedReply : CannotRaiseReply);
    socket->disconnectFromServer();
}

RaiseChannel::Answer RaiseChannel::ask(const QString &lockKey, std::chrono::milliseconds wait)
{
    const QString name = serverName(lockKey);
    QLocalSocket socket;
    QEventLoop loop;
    QTimer retry;
    retry.setSingleShot(true);
    QByteArray reply;
    bool done = false;
    auto finish = [&] {
        reply += socket.readAll();
        // The reply is complete at its first line end, or once the server has closed the
        // connection, with whatever arrived by then.
        if (reply.contains('\n') || socket.state() != QLocalSocket::ConnectedState) {
            done = true;
            loop.quit();
        }
    };
    connect(&socket, &QLocalSocket::connected, &loop, [&] {
        // A peer running as another user is dropped without a request being sent, which ask
        // reports as NoAnswer.
        if (!peerIsThisUser(socket)) {
            socket.abort();
            done = true;
            loop.quit();
            return;
        }
        socket.write(Request);
    });
    connect(&socket, &QLocalSocket::readyRead, &loop, finish);
    connect(&socket, &QLocalSocket::errorOccurred, &loop,
            [&](QLocalSocket::LocalSocketError error) {
                // Not listening yet: the logger may be starting.
                if (error == QLocalSocket::ServerNotFoundError ||
                    error == QLocalSocket::ConnectionRefusedError)
                    retry.start(RetryAfter);
                else
                    finish();
            });
    connect(&retry, &QTimer::timeout, &loop, [&] { socket.connectToServer(name); });
    // The overall deadline ends the wait even while retries are still going on.
    QTimer::singleShot(wait, &loop, [&] {
        done = true;
        loop.quit();
    });
    socket.connectToServer(name);
    // done may already be set if the handlers ran during connectToServer.
    if (!done)
        loop.exec();

    // startsWith looks only at the first line; a cut or unknown reply counts as NoAnswer.
    if (reply.startsWith(RaisedReply))
        return Answer::Raised;
    if (reply.startsWith(CannotRaiseReply))
        return Answer::CannotRaise;
    return Answer::NoAnswer;
}
