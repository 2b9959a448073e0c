#include "log/DailyLog.h"

#include "core/ClockFormats.h"
#include "core/DayLogLine.h"
#include "core/DurableFile.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <cstring>
#ifndef Q_OS_WIN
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
    const QString tornPath = path + DailyLog::TornSuffix;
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

DailyLog::DailyLog(AppPaths paths) : m_paths(std::move(paths)) {}

QString DailyLog::filePathFor(const QDateTime &when) const
{
    return QDir(m_paths.logFolder()).filePath(ClockFormats::yymmdd(when) + QStringLiteral(".txt"));
}

DailyLog::Result DailyLog::WriteLog(const std::array<float, 4> &temp, const QDateTime &now,
                                    const std::array<bool, 4> &given)
{
    // The reading joins the end of the queue, so a file never gets a reading
    // ahead of an older one that is still waiting.
    m_kept.push_back({now, temp, given});
    Result result;
    result.folder = m_paths.logFolder() + QLatin1Char('/');
    result.filePath = filePathFor(now);
    QStringList notes;
    result.written = writeKept(result.onDisk, notes);
    result.setAside = notes.join(QLatin1Char('\n'));
    // Only what is still waiting counts against the bound.
    while (m_kept.size() > size_t(MaxKept)) {
        m_kept.pop_front();
        ++m_dropped;
    }
    result.kept = int(m_kept.size());
    result.dropped = m_dropped;
    return result;
}

Outcome DailyLog::writeKept(std::vector<Reading> &onDisk, QStringList &notes)
{
    const QString folder = m_paths.logFolder();
    while (!m_kept.empty()) {
        if (const Outcome made = DurableFile::makeFolder(folder, QStringLiteral("log")); !made.ok)
            return made;

        // The oldest kept readings of one day go in one opening of its file.
        const QString path = filePathFor(m_kept.front().when);
        size_t count = 0;
        QByteArray lines;
        while (count < m_kept.size() && filePathFor(m_kept[count].when) == path) {
            lines += DayLogLine::write(m_kept[count].temp, m_kept[count].when);
            ++count;
        }

        // Unbuffered: the lines go to the system in one write of our own, so a
        // failure is seen at once and nothing is left in a buffer to follow.
        QFile file(path);
        if (!file.open(QIODevice::ReadWrite | QIODevice::Append | QIODevice::Unbuffered))
            return Outcome::failure(QStringLiteral("cannot open %1: %2")
                                        .arg(QDir::toNativeSeparators(path), file.errorString()));
        auto cannot = [&](const char *what, const QString &reason) {
            return Outcome::failure(
                QStringLiteral("cannot %1 %2: %3")
                    .arg(QLatin1String(what), QDir::toNativeSeparators(path), reason));
        };

        // Every line reported as written was written with its line end in one
        // write and was on the disk before WriteLog returned. So a last line
        // without its line end is a write that never completed (the power
        // failed or the system stopped in the middle of it) and was never
        // reported as written, however whole it looks: "12" may be the start
        // of "123.75". It is never continued nor ended as a record: it goes
        // aside, and the next record starts on a line of its own.
        qint64 sizeBefore = file.size();
        if (sizeBefore > 0) {
            const qint64 lineEnd = endOfLastLine(file, sizeBefore);
            if (lineEnd < 0)
                return cannot("read", file.errorString());
            if (lineEnd < sizeBefore) {
                const QByteArray tail =
                    file.seek(lineEnd) ? file.read(sizeBefore - lineEnd) : QByteArray();
                if (tail.size() != sizeBefore - lineEnd)
                    return cannot("read", file.errorString());
                notes << setAside(path, tail);
                const Outcome cut = cutBack(file, lineEnd);
                if (!cut.ok)
                    return cannot("write", cut.reason);
                sizeBefore = lineEnd;
            }
        }

        const Outcome written = appendDurably(file, lines);
        if (!written.ok) {
            // Whatever part of the lines reached the file is cut off again, so
            // the kept readings go out whole at the next write that works.
            // Cutting only gives space back, so it works on a full disk too.
            cutBack(file, sizeBefore);
            return cannot("write", written.reason);
        }
        onDisk.insert(onDisk.end(), m_kept.begin(), m_kept.begin() + qsizetype(count));
        m_kept.erase(m_kept.begin(), m_kept.begin() + qsizetype(count));
    }
    return Outcome::success();
}
