#pragma once

#include <QtGlobal>

#include <vector>

// The step the readings were logged at, worked out from the readings' own
// moments rather than from the sampling time set now: the sampling time may
// have been changed since, and a day file keeps no record of it.
//
// The usual spacing is the median of the steps between readings; the step
// is then the mean of the steps up to three times that (a hole is no step).
// A mean rather than the median, since a day file keeps only the minute:
// readings 68 s apart show as steps of one minute and now and then two,
// whose mean is 68 s again.
class LoggedStep
{
public:
    // The steps between readings at `moments` (nanoseconds, in the order
    // logged). A step back (the clock set back) or none (two readings in
    // one moment) is no step.
    static LoggedStep of(const std::vector<qint64> &moments);

    // Adds the steps of another stretch of readings, for the step of a whole
    // period.
    void add(const LoggedStep &other);

    // Whether any step was seen.
    bool known() const { return m_steps > 0; }
    // The step in nanoseconds; 0 when not known.
    qint64 nanoseconds() const { return m_steps > 0 ? m_total / m_steps : 0; }
    // The step in whole seconds, rounded; 0 when not known.
    qint64 seconds() const;

private:
    qint64 m_total = 0; // nanoseconds of the steps counted
    qint64 m_steps = 0;
};
