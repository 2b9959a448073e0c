#include "log/DailyLog.h"

#include "core/DayFile.h"
#include "core/DayLogLine.h"

DailyLog::DailyLog(AppPaths paths)
    : m_paths(std::move(paths)), m_appender(m_paths.logFolder(), QStringLiteral("log"), MaxKept)
{
}

QByteArray DailyLog::Format::line(const Reading &reading)
{
    return DayLogLine::write(reading.temp, reading.when);
}

QString DailyLog::filePathFor(const QDateTime &when) const
{
    return DayFile::path(m_paths.logFolder(), when.date());
}

DailyLog::Result DailyLog::WriteLog(const std::array<float, 4> &temp, const QDateTime &now,
                                    const std::array<bool, 4> &given)
{
    // The reading joins the end of the queue, so a file never gets a reading
    // ahead of an older one that is still waiting.
    return {m_appender.append(Reading{now, temp, given}), m_paths.logFolder() + QLatin1Char('/'),
            filePathFor(now)};
}
