#include "DailyLog.h"

DailyLog::DailyLog(AppPaths paths) : m_paths(std::move(paths)) {}

DailyLog::Result DailyLog::WriteLog(const std::array<float, 4> &, const QDateTime &)
{
    return {};
}
