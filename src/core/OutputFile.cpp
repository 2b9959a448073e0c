#include "core/OutputFile.h"

#include <QDir>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// What stands at `mode` that is neither a file to replace nor a stream to
// write into.
QString refusedKind(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("it is a folder");
    if (S_ISBLK(mode))
        return QStringLiteral("it is a disk device, which is never written into");
    if (S_ISSOCK(mode))
        return QStringLiteral("it is a socket");
    return QStringLiteral("it is not a file");
}
} // namespace

OutputFile::OutputFile(QString path) : m_path(std::move(path)) {}

Outcome OutputFile::cannotWrite(const QString &path, const QString &reason)
{
    return Outcome::failure(
        QStringLiteral("cannot write %1: %2").arg(QDir::toNativeSeparators(path), reason));
}

OutputFile::~OutputFile()
{
    cancel();
}

Outcome OutputFile::open()
{
    const QByteArray native = QFile::encodeName(m_path);
    struct stat st
    {
    };
    // Links followed: what counts is what the name leads to.
    const bool exists = ::stat(native.constData(), &st) == 0;
    if (exists && (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode))) {
        // Without waiting: a pipe nobody reads would hold the command for
        // ever; a device is written as it is, never emptied first.
        const int fd = ::open(native.constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
            const int error = errno;
            if (error == ENXIO && S_ISFIFO(st.st_mode))
                return Outcome::failure(
                    QStringLiteral("it is a named pipe and nothing reads from it"));
            return Outcome::failure(systemReason(error));
        }
        struct stat opened
        {
        };
        if (::fstat(fd, &opened) != 0 || !(S_ISCHR(opened.st_mode) || S_ISFIFO(opened.st_mode))) {
            ::close(fd);
            return Outcome::failure(QStringLiteral("it changed while it was opened"));
        }
        // From here on a full pipe is waited on, as any writer to it waits.
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags >= 0)
            ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
        m_stream = std::make_unique<QFile>();
        if (!m_stream->open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered,
                            QFileDevice::AutoCloseHandle)) {
            const QString reason = m_stream->errorString();
            m_stream.reset();
            ::close(fd);
            return Outcome::failure(reason);
        }
        return Outcome::success();
    }
    if (exists && !S_ISREG(st.st_mode))
        return Outcome::failure(refusedKind(st.st_mode));
    // QSaveFile follows links itself: the file beside the one the link
    // leads to takes that file's place, and the link stays.
    m_file = std::make_unique<QSaveFile>(m_path);
    if (!m_file->open(QIODevice::WriteOnly)) {
        const QString reason = m_file->errorString();
        m_file.reset();
        return Outcome::failure(reason);
    }
    return Outcome::success();
}

QFileDevice &OutputFile::device()
{
    if (m_stream)
        return *m_stream;
    return *m_file;
}

Outcome OutputFile::commit()
{
    if (m_stream) {
        const bool ok = m_stream->error() == QFileDevice::NoError && m_stream->flush();
        const QString reason = m_stream->errorString();
        m_stream->close();
        m_stream.reset();
        return ok ? Outcome::success() : Outcome::failure(reason);
    }
    if (!m_file)
        return Outcome::failure(QStringLiteral("it was not opened"));
    if (m_file->error() != QFileDevice::NoError) {
        const QString reason = m_file->errorString();
        cancel();
        return Outcome::failure(reason);
    }
    const bool ok = m_file->commit();
    const QString reason = m_file->errorString();
    m_file.reset();
    return ok ? Outcome::success() : Outcome::failure(reason);
}

void OutputFile::cancel()
{
    if (m_file)
        m_file->cancelWriting();
    m_file.reset();
    m_stream.reset();
}
