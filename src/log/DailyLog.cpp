#include "log/DailyLog.h"

#include "core/ClockFormats.h"
#include "core/DayLogLine.h"
#include "core/DurableFile.h"

#include <QDir>
#include <QStringList>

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

        const DurableFile::Appended appended = DurableFile::appendRecords(path, lines);
        if (!appended.setAside.isEmpty())
            notes << appended.setAside;
        if (!appended.written.ok)
            return appended.written;
        onDisk.insert(onDisk.end(), m_kept.begin(), m_kept.begin() + qsizetype(count));
        m_kept.erase(m_kept.begin(), m_kept.begin() + qsizetype(count));
    }
    return Outcome::success();
}
