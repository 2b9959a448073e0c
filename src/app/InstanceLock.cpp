#include "app/InstanceLock.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QThread>

namespace {
// A lock file that another start has just made is written whole within this
// time; until then its holder's pid cannot be read.
constexpr int WrittenWithinMs = 1000;
} // namespace

InstanceLock::InstanceLock(const AppPaths &paths) : m_lock(paths.lockPath())
{
    // Age says nothing about a logger that runs for months: only whether its
    // holder still runs counts.
    m_lock.setStaleLockTime(0);
    const QFileInfo file(paths.lockPath());
    const QString folder = QFileInfo(file.absolutePath()).canonicalFilePath();
    m_key = folder.isEmpty() ? QDir::cleanPath(file.absoluteFilePath())
                             : QDir(folder).filePath(file.fileName());
}

InstanceLock::State InstanceLock::take()
{
    if (m_state == State::Held)
        return m_state;
    m_holderPid = 0;
    m_reason.clear();

    const QDeadlineTimer written(WrittenWithinMs);
    for (;;) {
        // QLockFile takes over a lock whose pid has gone, runs another
        // program, or dates from before the machine started.
        if (m_lock.tryLock(0))
            return m_state = State::Held;
        if (m_lock.error() != QLockFile::LockFailedError) {
            m_reason = m_lock.error() == QLockFile::PermissionError
                           ? QStringLiteral("no permission to write %1")
                           : QStringLiteral("%1 cannot be written");
            m_reason = m_reason.arg(QDir::toNativeSeparators(m_lock.fileName()));
            return m_state = State::Unavailable;
        }
        qint64 pid = 0;
        if (readHolder(pid)) {
            // The pid runs a program of our name, yet nobody holds the file:
            // the pid was given to another process after the holder died.
            if (removeWhenAbandoned(pid))
                continue;
            m_holderPid = pid;
            return m_state = State::HeldElsewhere;
        }
        // Gone just now (try again), or made just now and not yet written.
        if (written.hasExpired())
            return m_state = State::HeldElsewhere;
        QThread::msleep(10);
    }
}

void InstanceLock::release()
{
    m_lock.unlock();
    m_state = State::Free;
}

bool InstanceLock::readHolder(qint64 &pid) const
{
    QString host;
    QString application;
    return m_lock.getLockInfo(&pid, &host, &application);
}

bool InstanceLock::removeWhenAbandoned(qint64 pid)
{
    // Its holder keeps the file locked by its open descriptor while it runs,
    // so the removal fails then. The pid is read again first so that a lock
    // made meanwhile by a new logger is never the one removed.
    qint64 again = 0;
    return readHolder(again) && again == pid && m_lock.removeStaleLockFile();
}
