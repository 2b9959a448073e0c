#include "core/DurableFile.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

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
