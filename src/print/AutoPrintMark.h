#pragma once

#include <QDate>

// Whether the daily auto-print may still fire. It starts armed; a print marks
// it together with the day it happened, and the first look on a later day
// arms it again, so the chart is printed at most once a day.
class AutoPrintMark
{
public:
    bool isArmed() const { return m_armed; }
    QDate printedOn() const { return m_printedOn; }

    void setPrinted(QDate day);

    // Arms the mark again when it was printed on another day than `today`;
    // returns whether it changed.
    bool newDay(QDate today);

private:
    bool m_armed = true;
    QDate m_printedOn;
};
