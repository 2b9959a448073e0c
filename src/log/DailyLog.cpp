#include "log/DailyLog.h"

#include "core/ClockFormats.h"
#include "core/FileText.h"
#include "core/QuotedRecordWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

DailyLog::DailyLog(AppPaths paths) : m_paths(std::move(paths)) {}

QByteArray DailyLog::recordLine(const std::array<float, 4> &temp, const QDateTime &when)
{
    QuotedRecordWriter record;
    record.text(ClockFormats::hhmm(when));
    for (float value : temp)
        record.single(value);
    return FileText::encode(record.line());
}

QString DailyLog::filePathFor(const QDateTime &when) const
{
    return QDir(m_paths.logFolder()).filePath(ClockFormats::yymmdd(when) + QStringLiteral(".txt"));
}

DailyLog::Result DailyLog::WriteLog(const std::array<float, 4> &temp, const QDateTime &now)
{
    // The reading joins the end of the queue, so a file never gets a reading
    // ahead of an older one that is still waiting.
    m_kept.push_back({now, temp});
    Result result;
    result.folder = m_paths.logFolder() + QLatin1Char('/');
    result.filePath = filePathFor(now);
    result.written = writeKept();
    // Only what is still waiting counts against the bound.
    while (m_kept.size() > size_t(MaxKept)) {
        m_kept.pop_front();
        ++m_dropped;
    }
    result.kept = int(m_kept.size());
    result.dropped = m_dropped;
    return result;
}

Outcome DailyLog::writeKept()
{
    const QString folder = m_paths.logFolder();
    while (!m_kept.empty()) {
        if (!QDir().mkpath(folder)) {
            if (QFileInfo(folder).exists())
                return Outcome::failure(
                    QStringLiteral("cannot create the log folder %1: a file of that name is "
                                   "in the way")
                        .arg(QDir::toNativeSeparators(folder)));
            return Outcome::failure(QStringLiteral("cannot create the log folder %1")
                                        .arg(QDir::toNativeSeparators(folder)));
        }

        // The oldest kept readings of one day go in one opening of its file.
        const QString path = filePathFor(m_kept.front().when);
        size_t count = 0;
        QByteArray lines;
        while (count < m_kept.size() && filePathFor(m_kept[count].when) == path) {
            lines += recordLine(m_kept[count].temp, m_kept[count].when);
            ++count;
        }

        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
            return Outcome::failure(QStringLiteral("cannot open %1: %2")
                                        .arg(QDir::toNativeSeparators(path), file.errorString()));
        const qint64 sizeBefore = file.size();
        const bool ok = file.write(lines) == lines.size() && file.flush();
        if (!ok) {
            // A half-written line would be followed by the whole line again at
            // the next try; cut the file back to where it was.
            const QString reason = file.errorString();
            file.resize(sizeBefore);
            file.close();
            return Outcome::failure(
                QStringLiteral("cannot write %1: %2").arg(QDir::toNativeSeparators(path), reason));
        }
        file.close();
        if (file.error() != QFileDevice::NoError)
            return Outcome::failure(QStringLiteral("cannot write %1: %2")
                                        .arg(QDir::toNativeSeparators(path), file.errorString()));
        m_kept.erase(m_kept.begin(), m_kept.begin() + qsizetype(count));
    }
    return Outcome::success();
}
