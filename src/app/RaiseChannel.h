#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <chrono>
#include <functional>

class QLocalSocket;

// How a second start on a data folder asks the logger that runs there to
// bring its window to the front: a local socket named after the folder's lock
// (InstanceLock::key()) and the user, that only this user can reach. It
// carries that one request and its answer, nothing else.
class RaiseChannel : public QObject
{
public:
    enum class Answer
    {
        Raised,      // the window was brought to the front
        CannotRaise, // the logger runs without a window anyone could see
        NoAnswer,    // nobody listens, or no answer in time
    };

    // The socket's name: the same for every spelling of the folder, another
    // for every folder and every user.
    static QString serverName(const QString &lockKey);

    // The running logger's side. `raise` brings its window to the front and
    // says whether it could.
    explicit RaiseChannel(std::function<bool()> raise, QObject *parent = nullptr);

    // Listens for the folder whose lock this logger holds. A socket left by
    // a logger that was killed is replaced. False when it cannot listen.
    bool listen(const QString &lockKey);
    QString errorString() const { return m_server.errorString(); }

    // The second start's side: asks and waits for the answer, at most `wait`
    // (a logger that is still starting may not listen yet).
    static Answer ask(const QString &lockKey, std::chrono::milliseconds wait);

private:
    void answer(QLocalSocket *socket);

    std::function<bool()> m_raise;
    QLocalServer m_server;
};
