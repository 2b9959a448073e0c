#pragma once

#include "core/Clock.h"
#include "core/Outcome.h"
#include "history/DaySummary.h"

#include <QByteArrayView>
#include <QDate>
#include <QHash>
#include <QString>

#include <deque>
#include <memory>
#include <optional>

// The day summaries of the log folder, each made once: kept in memory, and
// for days gone by also in a file of its own, "<log folder>/.summary/
// yymmdd.sum", so that the next start reads a year of them in a blink rather
// than a year of day files.
//
// A summary file is never the only copy of anything and never trusted: it is
// used only when it is whole (its check sum holds), of this format, names
// its own day, and was made from the day file as it is now. That is told
// cheaply by the day file's size, modification and change times, device and
// inode: the change time moves with every write, also when the modification
// time is set back, and cannot be set by hand. Where these differ (a file
// copied back, a folder restored) or cannot tell (the day file changed within
// the clock tick the summary was written in), the day file's content is read
// once and its CRC-32 compared with the one the summary was made from; only
// when it differs is the summary made again. Otherwise the summary is made
// again from the day file and the file written again (a new file put in
// place of the old in one step). A summary folder
// that cannot be written only costs the time of reading the day files again
// at the next start. Today's file grows: its summary takes in only the new
// records each time it is asked for, and has no file until the day is over.
// Used by one thread at a time: a year made from its day files takes a few
// hundred milliseconds, so a window asks from a thread of its own.
//
// The file (numbers little-endian) keeps the hours first, with a check sum of
// their own, so that a chart of months reads a few kilobytes a day and not
// the minutes:
//   "QNDAYSUM"   8 bytes
//   format       u32   (FormatVersion)
//   minutes      u32   1440 .. 2880 (minutes placed past midnight)
//   day size     i64   the day file's size in bytes
//   day time     i64   its modification time, ns since 1970 UTC
//   records      i64
//   unplaced     i64
//   day          i64   the day summarised, as a Julian day number
//   day change   i64   the day file's change time, ns since 1970 UTC
//   day device   u64
//   day inode    u64
//   content      i64   the day file's bytes the summary was made from
//   content CRC  u32   their CRC-32
//   damaged      u32   lines of the day file skipped as damaged
//   damaged at   5 x u32  the first of them, 0 past their number
//   48 hours x 4 probes: min f32, max f32, sum f64, count u32
//   CRC-32       u32   of every byte before it
//   minutes x 4 probes: min f32, max f32, sum f64, count u32
//   CRC-32       u32   of the minutes
// A file of the hours only is never trusted further than its size: one of
// the wrong length is made again, and damaged minutes are found (and the
// file made again) when the minutes are read.
class SummaryCache
{
public:
    static constexpr quint32 FormatVersion = 3;
    // Days whose minutes are held in memory at most; further ones keep
    // their hours only (a month of minutes is a few megabytes).
    static constexpr int MaxMinuteDays = 64;

    // How the day file looked when its summary was made, and its day.
    struct Stamp
    {
        Stamp() = default;
        Stamp(qint64 size_, qint64 modifiedNs_, qint64 changedNs_ = 0, quint64 device_ = 0,
              quint64 inode_ = 0, QDate day_ = {})
            : size(size_), modifiedNs(modifiedNs_), changedNs(changedNs_), device(device_),
              inode(inode_), day(day_)
        {
        }
        qint64 size = -1;
        qint64 modifiedNs = 0;
        qint64 changedNs = 0;
        quint64 device = 0;
        quint64 inode = 0;
        QDate day;
        friend bool operator==(const Stamp &, const Stamp &) = default;
    };

    // Where the last summary asked for came from.
    enum class Source
    {
        Memory,   // made before, its day file unchanged
        Grown,    // today's, brought up to the records appended since
        File,     // its summary file
        DayFile,  // made from the day file
        NoDayFile // no day file, or none that could be read
    };

    SummaryCache(QString logFolder, const Clock &clock);

    // The summary of the day file of `date`; nullptr when there is no day
    // file or it holds no readings.
    // With Detail::Hours the summary may hold hours only.
    std::shared_ptr<const DaySummary> day(const QDate &date,
                                          DaySummary::Detail detail = DaySummary::Detail::Minutes);

    // Makes the summary files of the days FROM..TO that have none (or an
    // old or damaged one) from their day files, on as many threads as the
    // computer has cores, so that a year seen for the first time takes a
    // fraction of the time. Today's, and anything in memory, is left alone.
    // Afterwards the hours of every day of the range are held in memory (a
    // year's take about two megabytes). Returns the files made.
    int prepare(const QDate &from, const QDate &to);
    Source lastSource() const { return m_lastSource; }
    // Why the day file could not be read (when lastSource() is NoDayFile).
    const Outcome &lastRead() const { return m_lastRead; }
    // Why the last summary made could not be kept in its file; ok when it
    // was, or when none was written.
    const Outcome &lastWrite() const { return m_lastWrite; }

    QString dayFilePath(const QDate &date) const;
    // The day file of `date` as it is now; size -1 when there is no regular
    // file to read.
    Stamp stampOf(const QDate &date) const;
    // The length and CRC-32 of the file at `path`; not known when it cannot
    // be read.
    static DaySummary::Content contentOf(const QString &path);
    QString summaryPath(const QDate &date) const;
    QString summaryFolder() const;

    // What the summaries held in memory take, about.
    qint64 heldBytes() const;
    // Forgets the summaries held in memory (the files stay).
    void forgetMemory() { m_days.clear(); }

    // The summary's file; `content` what it was made from (by default the
    // summary's own).
    static QByteArray encode(const DaySummary &summary, const Stamp &stamp);
    static QByteArray encode(const DaySummary &summary, const Stamp &stamp,
                             const DaySummary::Content &content);
    // The summary in `bytes` when they are a whole summary file of this
    // format made from a day file of `stamp`. For Detail::Hours, `bytes` may
    // be the file's start up to its hours, `fileSize` its whole size.
    static std::optional<DaySummary> decode(QByteArrayView bytes, const Stamp &stamp,
                                            DaySummary::Detail detail = DaySummary::Detail::Minutes,
                                            qint64 fileSize = -1);
    // The bytes of a file up to its hours and their check sum.
    static qsizetype hoursBytes();

private:
    struct Entry
    {
        std::shared_ptr<DaySummary> summary;
        Stamp stamp;
    };
    struct Stored
    {
        DaySummary summary;
        Stamp stamp;
    };
    // What a summary file holds, when it is whole and of this format.
    static std::optional<Stored> decodeStored(QByteArrayView bytes, DaySummary::Detail detail,
                                              qint64 fileSize);
    // The summary file of `date` when it is the summary of the day file as
    // it is (`stamp`). `restamp` is set when that took reading the day file,
    // so that the file had better be written again with `stamp`.
    std::optional<DaySummary> readFile(const QDate &date, const Stamp &stamp,
                                       DaySummary::Detail detail, bool &restamp) const;
    // The summary file of `date` written again under `stamp`, its numbers
    // as they are.
    void restampFile(const QDate &date, const Stamp &stamp);
    // Keeps `date`'s minutes in memory, and lets go of those of the days
    // kept longest beyond MaxMinuteDays.
    void keepMinutes(const QDate &date);
    Outcome writeFile(const QDate &date, const DaySummary &summary, const Stamp &stamp) const;

    QString m_logFolder;
    const Clock &m_clock;
    QHash<QDate, Entry> m_days;
    std::deque<QDate> m_minuteDays; // days gone by held with their minutes, oldest first
    Source m_lastSource = Source::NoDayFile;
    Outcome m_lastRead = Outcome::success();
    Outcome m_lastWrite = Outcome::success();
};
