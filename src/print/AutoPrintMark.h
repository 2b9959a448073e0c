#pragma once

#include <QDate>

// Whether the daily auto-print may still fire. It starts armed; a print marks
// it together with the day it happened, and the mark follows the date from
// then on: armed on any later day, marked again should the clock be set back
// to that day or before it, so the chart is printed at most once a day. The
// operator arms it by hand (closing the settings dialog through its frame),
// which forgets the day.
class AutoPrintMark
{
public:
    bool isArmed() const { return m_armed; }
    // The day of the last auto-print; null when there is none to go by.
    QDate printedOn() const { return m_printedOn; }

    void setPrinted(QDate day);
    // Armed by hand: the next print may go out today.
    void arm();

    // Follows the date after a print: armed when `today` is later than the
    // day printed, not armed on that day or before it. Returns whether the
    // mark changed.
    bool newDay(QDate today);

private:
    bool m_armed = true;
    QDate m_printedOn;
};
