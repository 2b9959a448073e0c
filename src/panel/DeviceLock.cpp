#include "panel/DeviceLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <utility>

#ifndef Q_OS_WIN
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

DeviceLock::DeviceLock(QString folder) : m_folder(std::move(folder))
{
    if (m_folder.isEmpty())
        m_folder = lockFolder();
}

DeviceLock::~DeviceLock()
{
    release();
}

QString DeviceLock::lockFolder()
{
    const QFileInfo run(QStringLiteral("/run/lock"));
    return run.isDir() && run.isWritable() ? run.filePath() : QDir::tempPath();
}

QString DeviceLock::pathFor(const QString &device) const
{
    // Percent-encoded, so that no two device paths share a lock file.
    return QDir(m_folder).filePath(QStringLiteral("quenovars-port-") +
                                   QString::fromLatin1(device.toUtf8().toPercentEncoding()) +
                                   QStringLiteral(".lock"));
}

#ifdef Q_OS_WIN

// A COM port on Windows opens for one program at a time by itself.
Outcome DeviceLock::take(const QString &, const QString &)
{
    return Outcome::success();
}

void DeviceLock::release() {}

#else

namespace {
// "pid\ndata folder\n" as the holder wrote it; empty parts when not written.
std::pair<QString, QString> holder(int fd)
{
    char text[4096];
    const ssize_t size = ::pread(fd, text, sizeof text, 0);
    if (size <= 0)
        return {};
    const QStringList lines =
        QString::fromLocal8Bit(text, qsizetype(size)).split(QLatin1Char('\n'));
    return {lines.value(0).trimmed(), lines.value(1)};
}

bool sameFile(int fd, const QByteArray &path)
{
    struct stat opened
    {
    };
    struct stat named
    {
    };
    return ::fstat(fd, &opened) == 0 && ::stat(path.constData(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}
} // namespace

Outcome DeviceLock::take(const QString &device, const QString &dataFolder)
{
    release();
    const QString path = pathFor(device);
    const QByteArray name = QFile::encodeName(path);
    const auto cannot = [&](int error) {
        return Outcome::failure(
            QStringLiteral("%1 cannot be locked for this logger: %2 (%3).")
                .arg(device, path, QString::fromLocal8Bit(std::strerror(error))));
    };
    // A holder that lets go removes its file; one opened just before that
    // is not the file the next logger finds, so it is opened again.
    for (int attempt = 0; attempt < 5; ++attempt) {
        bool writable = true;
        int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EACCES) {
            // Made by another user: locking needs no write access.
            writable = false;
            fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
        }
        if (fd < 0)
            return cannot(errno);
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            const auto [pid, folder] = holder(fd);
            ::close(fd);
            if (error != EWOULDBLOCK)
                return cannot(error);
            if (pid.isEmpty())
                return Outcome::failure(
                    QStringLiteral("%1 is in use by another logger.").arg(device));
            return Outcome::failure(
                QStringLiteral("%1 is in use by another logger: pid %2, data folder %3.")
                    .arg(device, pid, QDir::toNativeSeparators(folder)));
        }
        if (!sameFile(fd, name)) {
            ::close(fd);
            continue;
        }
        if (writable) {
            // Every user's logger may write its name into it after this one.
            ::fchmod(fd, 0666);
            const QByteArray who = QByteArray::number(qint64(::getpid())) + '\n' +
                                   QFile::encodeName(QDir::toNativeSeparators(dataFolder)) + '\n';
            if (::ftruncate(fd, 0) != 0 ||
                ::pwrite(fd, who.constData(), size_t(who.size()), 0) != ssize_t(who.size())) {
                // The device is ours all the same; others learn less about it.
            }
        }
        m_fd = fd;
        m_path = path;
        return Outcome::success();
    }
    return cannot(EAGAIN);
}

void DeviceLock::release()
{
    if (m_fd < 0)
        return;
    // Removed while still locked, so that nobody takes a file on its way out.
    ::unlink(QFile::encodeName(m_path).constData());
    ::close(m_fd);
    m_fd = -1;
    m_path.clear();
}

#endif
