#pragma once

#include "graph/GrafData.h"

#include <QDate>
#include <QtGlobal>

// Where each reading of a day file lies in time, as an instant and the local
// clock's offset from UTC then.
//
// The day file keeps only the minute ("14:05"). Readings of one minute are
// spread evenly over it as the chart places them (LineSummary), so that each
// gets a moment of its own: six readings 10 s apart lie 10 s apart. A time
// more than twelve hours earlier than the one before it is on the next day.
// The local time of each minute is read in the computer's time zone; an hour
// the clock went through twice (daylight saving time ending) is its first
// pass until the file's times step back, and its second pass after that
// (+02:00, then +01:00 in central Europe). A minute the clock skipped (the
// hour lost in spring) cannot be in a day file the clock wrote; one that is
// anyway lies where the clock went on (02:30 read as 03:30).
class ReadingMoments
{
public:
    struct Moment
    {
        qint64 utcSeconds = 0;    // whole seconds since the epoch
        qint32 nanoseconds = 0;   // within that second
        qint32 offsetSeconds = 0; // local time minus UTC
    };

    // The moments of the records of `table`, read from the day file of `day`.
    ReadingMoments(const GrafData &table, QDate day);

    // Whether the records have times of day at all; a table whose times are
    // all texts (no "hh:mm") cannot be placed.
    bool placed() const { return m_placed; }

    // The moment of the next record: record 0 first, then 1, 2 ... up to
    // the table's last (the records are read in order, since whether the
    // clock was set back depends on the ones before).
    Moment next();

    // The local time of `moment` as ISO 8601 with its offset,
    // "2026-12-13T14:05:00+01:00"; with milliseconds (".500") when the
    // moment is not on a whole second.
    static void appendIso(QByteArray &out, const Moment &moment);

private:
    // The instant the local clock showed `wall` (seconds since the epoch as
    // if local time were UTC): the later of two when `secondPass`.
    Moment resolve(qint64 wall, bool secondPass) const;

    const LineSummary *m_summary = nullptr;
    int m_records = 0;
    int m_next = 0;
    bool m_placed = false;
    qint64 m_midnight = 0;      // the day's midnight as a wall time
    bool m_fixedOffset = false; // one offset all day: no need to look it up
    qint32 m_offset = 0;
    double m_lastPlace = -1;
    bool m_secondPass = false;
    // The last minute looked up, for the readings that share it.
    qint64 m_lastWallMinute = -1;
    bool m_lastSecondPass = false;
    Moment m_lastMinute;
};
