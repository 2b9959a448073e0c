#pragma once

#include "alarm/AlarmEvent.h"
#include "core/DayFileAppender.h"
#include "core/Outcome.h"

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

// Every change of every alarm, kept for the operator and for a restart: one
// quoted record a line in a file a day ("yymmdd.txt", the day log's naming)
// in the journal folder:
//
//   "2026-12-13T14:05:10+01:00","V01","High","active",81.2,80
//   "2026-12-13T14:05:10+01:00","Panel","Panel lost","active",,
//
// the event's time to the second with its offset from UTC, the source, the
// condition, the event, the value and the limit, empty where there is none.
// Values and limits are single-precision numbers, as the panel's readings
// are, in the shortest text that gives the number back; one that is no
// number (NaN) or beyond single precision is left empty.
//
// An event is on the disk when append returns, or not in the file at all.
// Events that cannot reach the disk (folder not creatable, disk full) are
// kept in memory and written, in order and to their own day's file, at the
// next append that succeeds; the journal never throws and never waits, and
// the reason why not is for the status line. A last line that a power cut
// left without its line end is never continued (DurableFile::appendRecords).
//
// Beside the day files, "open-since.txt" holds one date: the day the oldest
// alarm still open (active or unacknowledged) became active, or the day it
// was written when none was. A restart reads the journal back from that day
// (or the last RecoveryDays, whichever is longer), so an alarm open for weeks
// is taken up however old it is. The date is only ever earlier than the
// truth, never later: one not written in time (a power cut, a full disk)
// costs reading a few more days. Without it (a journal of an earlier
// version, or it cannot be read) the whole journal is read back once.
class AlarmJournal
{
    // An event on the disk: its line, in the file of its own date.
    struct Format
    {
        static QDate day(const AlarmEvent &event) { return event.when.date(); }
        static QByteArray line(const AlarmEvent &event);
    };
    using Appender = DayFileAppender<AlarmEvent, Format>;

public:
    // Whether these events (and every kept one) are on disk, how many wait
    // and were dropped, and a torn line set aside on the way.
    using Result = Appender::Result;

    // What reading back found. A line that is no event of ours (damaged,
    // edited, torn by a power cut) is never trusted and never stops the
    // reading: it is skipped and counted.
    struct Events
    {
        std::vector<AlarmEvent> events; // in the order they happened
        int skipped = 0;                // lines that were no event
        // Done, or why a day's file could not be read. A day without a file
        // had no alarms: that is no failure.
        Outcome read = Outcome::success();
        bool cut = false; // a day's file went on beyond MaxDayBytes; the rest was not read
    };

    // Events kept while the disk refuses them; past this the oldest go first.
    static constexpr int MaxKept = 1000;
    // The most read of one day's file: far beyond any real day's alarms.
    static constexpr qint64 MaxDayBytes = qint64(16) << 20;
    // How far back a restart looks at least.
    static constexpr int RecoveryDays = 7;

    // `folder` is the journal folder; it is made at the first append.
    explicit AlarmJournal(QString folder);

    Result append(const AlarmEvent &event);
    // The events in the order given, in as few writes as their days allow.
    Result append(const std::vector<AlarmEvent> &events);
    // Events are waiting in memory (append with none tries them again).
    bool hasKept() const { return !m_appender.kept().empty(); }

    const QString &folder() const { return m_appender.folder(); }
    // The file of the given day in the journal folder: "yymmdd.txt". An
    // event goes to the file of its own date, as its time was given.
    QString filePathFor(const QDate &day) const;

    // The day's events: those in its file, then those of the day still
    // waiting in memory, so the day's list is whole while the folder is
    // broken. The file is read only when it is a regular file.
    Events readDay(const QDate &day) const;

    // The events of `today` and of the `daysBack` days before it, oldest
    // first: at a restart the alarm engine replays them to take up the
    // alarms that are still active or unacknowledged, also those raised
    // before midnight. A day that cannot be read is skipped, its reason
    // given, and the others are read all the same.
    Events readRecent(const QDate &today, int daysBack = RecoveryDays) const;

    // What a restart reads back: from the day in open-since.txt, or the
    // last RecoveryDays when that is longer, to `today`; from the oldest day
    // file when open-since.txt is missing or cannot be read.
    Events readOpen(const QDate &today) const;
    // Keeps `day` in open-since.txt (replaced whole), once the journal
    // folder exists: a site that never had an alarm gets no folder.
    Outcome writeOpenSince(const QDate &day);
    std::optional<QDate> openSince() const;

private:
    QString openSincePath() const;

    Appender m_appender;
};
