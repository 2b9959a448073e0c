#pragma once

#include "alarm/AlarmSettings.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <utility>
#include <vector>

// What a period of days held, for the report the operator prints or files:
// each probe's lowest and highest reading (and when), its mean, the time it
// spent beyond its alarm limits, the alarms of the period from the journal,
// and how complete the log is: the readings taken against those the step
// they were logged at asks for, and every gap longer than three steps.
//
// The step is each day's own, worked out from its readings (LoggedStep): the
// sampling time set now may not be the one the days were logged with. Where
// the readings agree with it, the sampling time set now is the step.
//
// Read from the day files themselves, one day at a time, so the numbers are
// the readings' own and a year takes the memory of one day.
class PeriodReport
{
public:
    // A gap is listed when the time from one reading to the next (or from the
    // period's start to its first reading, or from its last reading to the
    // period's end) is longer than this many steps of the day's readings.
    static constexpr int GapPeriods = 3;

    struct Request
    {
        QString logFolder;     // the day files "yymmdd.txt"
        QString journalFolder; // the alarm journal; empty: no alarms listed
        QDate from;            // first day, inclusive
        QDate to;              // last day, inclusive
        // Seconds from one reading to the next as sampling is set now
        // (ReadingScheduler::periodSeconds): the step of the days whose
        // readings agree with it, and of a period without two readings to
        // tell a step by; 0 there: nothing is expected, no gap listed, and
        // no time outside the limits counted (there is no reading's share of
        // time to go by).
        int periodSeconds = 0;
        AlarmSettings alarms; // the limits; a probe without them has no time outside
        // The report ends here when it falls inside the period (a report of
        // a period still running counts nothing expected after now).
        QDateTime now;
    };

    struct Extreme
    {
        float value = 0;
        QDateTime when; // the reading's moment, local time (the first, when repeated)
    };

    struct Probe
    {
        qint64 readings = 0; // records that held a value of this probe
        std::optional<Extreme> minimum;
        std::optional<Extreme> maximum;
        std::optional<double> mean;
        // The limits time outside is counted against: the lowest upper limit
        // set (High, else HighHigh) and the highest lower one (Low, else
        // LowLow); none when the probe has no such limit.
        std::optional<double> upper;
        std::optional<double> lower;
        // Seconds the readings lay above `upper` / below `lower`: each reading
        // counts until the next one, at most one step (what a gap held is not
        // known).
        qint64 secondsAbove = 0;
        qint64 secondsBelow = 0;
    };

    struct Gap
    {
        QDateTime start; // the last reading before it, or the period's start
        qint64 seconds = 0;
    };

    struct Result
    {
        enum class Status
        {
            Made,
            NoDayFile,     // not one day file in the range
            DayUnreadable, // a day file is there but is no log
        };
        Status status = Status::Made;
        QString message; // why not, when not made

        QDateTime start; // the first day's midnight
        QDateTime end;   // the day after the last one's midnight, or `now` if earlier
        int days = 0;    // day files read
        // Days without a day file (up to `now`'s: later days have none yet);
        // their time shows as a gap.
        QList<QDate> missingDays;
        // Day files dated after `now`'s day (the computer's clock was ahead
        // when they were written): their readings are in the probes' figures,
        // as an export has them, but not in the completeness, which ends now.
        QList<QDate> futureDays;

        std::array<Probe, 4> probes;

        qint64 readings = 0; // records with a time of day, up to `now`'s day
        // Whole steps from start to end, each day's time at its own step (a
        // day without one at the period's); 0 when there is no step at all.
        qint64 expected = 0;
        // The step the readings were logged at, in whole seconds: the
        // shortest and the longest of the days' steps (the same when the
        // sampling time was not changed); the sampling period set now when
        // no day shows one.
        qint64 shortestStep = 0;
        qint64 longestStep = 0;
        std::vector<Gap> gaps;

        // The period's alarms as the printed page words them, per day with
        // alarms (AlarmDescription::dayList), oldest first.
        std::vector<std::pair<QDate, QStringList>> alarms;
        // Day files with damaged lines, which were skipped: one sentence each.
        QStringList dayNotes;
        // Days whose journal could not be read, or had lines that were no
        // event: one sentence each.
        QStringList alarmNotes;
    };

    static Result make(const Request &request);
};
