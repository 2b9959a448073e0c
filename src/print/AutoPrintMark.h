#pragma once

#include <QDate>
#include <QDateTime>

// Whether the daily auto-print may still fire. It starts armed; a print marks
// it together with the day it happened, and the mark follows the clock from
// then on: armed on any later day, marked again should the clock be set back
// to that day, so the chart is printed at most once a day. A day printed that
// is still to come was dated by a clock that had run ahead: the mark forgets
// it and is armed, or no print would come until the clock caught up with it.
// The operator arms it by hand (closing the settings dialog through its
// frame), which forgets the day too.
class AutoPrintMark
{
public:
    bool isArmed() const { return m_armed; }
    // The day of the last auto-print; null when there is none to go by.
    QDate printedOn() const { return m_printedOn; }

    // A print on `day` at a time not known (the mark's file keeps the day).
    void setPrinted(QDate day);
    // A print at `at`, in this run.
    void setPrinted(const QDateTime &at);
    // Armed by hand: the next print may go out today.
    void arm();

    // Follows the clock after a print: armed when `now` is on a later day
    // than the print, not armed on that day, nor when the clock was set back
    // from the print by up to twelve hours (the end of daylight saving time,
    // a correction). Any other time before the day printed means the print
    // was dated ahead: the day is forgotten, the mark armed, and it returns
    // true.
    bool follow(const QDateTime &now);

private:
    bool m_armed = true;
    QDate m_printedOn;
    // Invalid when only the day is known.
    QDateTime m_printedAt;
};
