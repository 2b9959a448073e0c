#pragma once

#include "AppPaths.h"

#include <QDateTime>
#include <QString>
#include <array>

// Appends each complete reading to the day's log file, one quoted record per
// line, in the log folder beside the executable.
class DailyLog
{
public:
    struct Result
    {
        QString folder;   // the log folder with a trailing separator
        QString filePath; // the day's file of this record
        bool written = false; // this record (and every kept one) is on disk
        QString error;        // the system's reason when it is not
        int kept = 0;         // records waiting in memory for the next write
        qint64 dropped = 0;   // records lost because too many were waiting
    };

    explicit DailyLog(AppPaths paths);

    Result WriteLog(const std::array<float, 4> &temp, const QDateTime &now);

private:
    AppPaths m_paths;
};
