#pragma once

#include "core/AppPaths.h"
#include "core/DayFileAppender.h"
#include "core/Outcome.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

// Appends each complete reading to the day's log file, one quoted record per
// line, in the log folder beside the executable. A record is on the disk when
// WriteLog returns, or not in the file at all. A reading that cannot reach the
// disk (folder not creatable, disk full, file locked) is kept in memory and
// written, in order and to its own day's file, at the next write that succeeds.
// A last line that a power cut left without its line end is never continued:
// it is moved into a file beside the day file, the day file's name with
// DurableFile::TornSuffix, before the next record is written.
class DailyLog
{
public:
    struct Reading
    {
        QDateTime when;
        std::array<float, 4> temp{};
        // Which values the panel gave in the reading's cycle; the line holds
        // the last value of the others. Carried for whoever passes the
        // reading on once it is on disk.
        std::array<bool, 4> given{true, true, true, true};
    };

private:
    // A reading on the disk: its day log line, in the file of its day.
    struct Format
    {
        static QDate day(const Reading &reading) { return reading.when.date(); }
        static QByteArray line(const Reading &reading);
    };
    using Appender = DayFileAppender<Reading, Format>;

public:
    // Whether this record (and every kept one) is on disk, how many wait and
    // were dropped, the readings that reached the disk in this call (the
    // kept ones that went with it, and this one when it was written) and a
    // torn line set aside (Appender::Result); and where the record goes.
    struct Result : Appender::Result
    {
        QString folder;   // the log folder with a trailing separator
        QString filePath; // the day's file of this record
    };

    // Readings kept while the disk refuses them; past this the oldest go first.
    static constexpr int MaxKept = 10000;

    explicit DailyLog(AppPaths paths);

    Result WriteLog(const std::array<float, 4> &temp, const QDateTime &now,
                    const std::array<bool, 4> &given = {true, true, true, true});

    // The file of the given day in the log folder: "yymmdd.txt".
    QString filePathFor(const QDateTime &when) const;

private:
    AppPaths m_paths;
    Appender m_appender;
};
