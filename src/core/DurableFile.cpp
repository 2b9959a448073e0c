#include "core/DurableFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

// Where the file's last line end is (just after its LF); 0 when it has none,
// -1 when the file cannot be read.
qint64 endOfLastLine(QFile &file, qint64 size)
{
    // The last byte alone first: nearly always it is the line end.
    for (qint64 end = size, step = 1; end > 0; step = 4096) {
        const qint64 start = std::max<qint64>(0, end - step);
        if (!file.seek(start))
            return -1;
        const QByteArray bytes = file.read(end - start);
        if (bytes.size() != end - start)
            return -1;
        const qsizetype lf = bytes.lastIndexOf('\n');
        if (lf >= 0)
            return start + lf + 1;
        end = start;
    }
    return 0;
}

// Appends the bytes in one write and has them on the disk before it returns.
Outcome appendDurably(QFile &file, const QByteArray &bytes)
{
#ifdef Q_OS_WIN
    if (!file.seek(file.size()) || file.write(bytes) != bytes.size())
        return Outcome::failure(file.errorString());
#else
    // The file is open for appending: every write lands at its end.
    const int fd = file.handle();
    qsizetype done = 0;
    while (done < bytes.size()) {
        const auto n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return Outcome::failure(qt_error_string(n < 0 ? errno : ENOSPC));
        done += n;
    }
#endif
    return DurableFile::sync(file.handle());
}

// Cuts the file back to `size` bytes.
Outcome cutBack(QFile &file, qint64 size)
{
#ifdef Q_OS_WIN
    return file.resize(size) ? Outcome::success() : Outcome::failure(file.errorString());
#else
    return ::ftruncate(file.handle(), off_t(size)) == 0 ? Outcome::success()
                                                        : Outcome::failure(qt_error_string(errno));
#endif
}

// Keeps a torn last line of the day file `path` in a file beside it (its name
// and ".torn"), appended, each on a line of its own; gives the operator's note
// of it. When that file cannot be written the line is dropped all the same:
// it was never a record, and logging must go on.
QString setAside(const QString &path, const QByteArray &tail)
{
    const QString tornPath = path + DurableFile::TornSuffix;
    const QString name = QDir::toNativeSeparators(path);
    QFile torn(tornPath);
    const Outcome kept = torn.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)
                             ? appendDurably(torn, tail + "\r\n")
                             : Outcome::failure(torn.errorString());
    if (kept.ok)
        return QStringLiteral("A record torn by a power cut was set aside from %1 into %2.")
            .arg(name, QDir::toNativeSeparators(tornPath));
    return QStringLiteral("A record torn by a power cut was removed from %1 (%2: %3).")
        .arg(name, QDir::toNativeSeparators(tornPath), kept.reason);
}

} // namespace

Outcome DurableFile::makeFolder(const QString &folder, const QString &what)
{
    if (QDir().mkpath(folder))
        return Outcome::success();
    const QString cannot = QStringLiteral("cannot create the %1 folder %2")
                               .arg(what, QDir::toNativeSeparators(folder));
    if (QFileInfo(folder).exists())
        return Outcome::failure(cannot + QStringLiteral(": a file of that name is in the way"));
    return Outcome::failure(cannot);
}

Outcome DurableFile::sync(int handle)
{
    if (handle < 0)
        return Outcome::success();
#if defined(Q_OS_WIN)
    // _commit hands the file's data to the disk (FlushFileBuffers).
    const int done = ::_commit(handle);
#elif defined(Q_OS_LINUX)
    const int done = ::fdatasync(handle);
#else
    const int done = ::fsync(handle);
#endif
    if (done != 0)
        return Outcome::failure(qt_error_string(errno));
    return Outcome::success();
}

DurableFile::Appended DurableFile::appendRecords(const QString &path, const QByteArray &lines)
{
    Appended appended;
    // Unbuffered: the lines go to the system in one write of our own, so a
    // failure is seen at once and nothing is left in a buffer to follow.
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Append | QIODevice::Unbuffered)) {
        appended.written =
            Outcome::failure(QStringLiteral("cannot open %1: %2")
                                 .arg(QDir::toNativeSeparators(path), file.errorString()));
        return appended;
    }
    auto cannot = [&](const char *what, const QString &reason) {
        return Outcome::failure(
            QStringLiteral("cannot %1 %2: %3")
                .arg(QLatin1String(what), QDir::toNativeSeparators(path), reason));
    };

    // Every line reported as written was written with its line end in one
    // write and was on the disk before the writer reported it. So a last line
    // without its line end never completed, however whole it looks: "12" may
    // be the start of "123.75". It is never continued nor ended as a record:
    // it goes aside, and the next record starts on a line of its own.
    qint64 sizeBefore = file.size();
    if (sizeBefore > 0) {
        const qint64 lineEnd = endOfLastLine(file, sizeBefore);
        if (lineEnd < 0) {
            appended.written = cannot("read", file.errorString());
            return appended;
        }
        if (lineEnd < sizeBefore) {
            const QByteArray tail =
                file.seek(lineEnd) ? file.read(sizeBefore - lineEnd) : QByteArray();
            if (tail.size() != sizeBefore - lineEnd) {
                appended.written = cannot("read", file.errorString());
                return appended;
            }
            appended.setAside = setAside(path, tail);
            const Outcome cut = cutBack(file, lineEnd);
            if (!cut.ok) {
                appended.written = cannot("write", cut.reason);
                return appended;
            }
            sizeBefore = lineEnd;
        }
    }

    const Outcome written = appendDurably(file, lines);
    if (!written.ok) {
        // Whatever part of the lines reached the file is cut off again, so
        // the caller's lines go out whole at the next write that works.
        // Cutting only gives space back, so it works on a full disk too.
        cutBack(file, sizeBefore);
        appended.written = cannot("write", written.reason);
        return appended;
    }
    appended.written = Outcome::success();
    return appended;
}
