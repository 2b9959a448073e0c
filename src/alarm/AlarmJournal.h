#pragma once

#include "alarm/AlarmEvent.h"
#include "core/Outcome.h"

#include <QDate>
#include <QString>
#include <deque>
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
class AlarmJournal
{
public:
    struct Result
    {
        Outcome written;    // these events (and every kept one) are on disk, or why not
        int kept = 0;       // events waiting in memory for the next append
        qint64 dropped = 0; // events lost because too many were waiting
        // For the operator, when a torn last line was set aside in this call:
        // where from and where to. Empty otherwise.
        QString setAside;
    };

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
    // How far back a restart looks for alarms still open.
    static constexpr int RecoveryDays = 7;

    // `folder` is the journal folder; it is made at the first append.
    explicit AlarmJournal(QString folder);

    Result append(const AlarmEvent &event);
    // The events in the order given, in as few writes as their days allow.
    Result append(const std::vector<AlarmEvent> &events);

    const QString &folder() const { return m_folder; }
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

private:
    // Writes the kept events from the oldest on; stops at the first failure
    // and leaves that event and all later ones kept. A torn line set aside
    // on the way adds a note to `notes`.
    Outcome writeKept(QStringList &notes);

    QString m_folder;
    std::deque<AlarmEvent> m_kept;
    qint64 m_dropped = 0;
};
