#include "print/AutoPrintMark.h"

void AutoPrintMark::setPrinted(QDate day)
{
    m_armed = false;
    m_printedOn = day;
}

void AutoPrintMark::arm()
{
    m_armed = true;
    m_printedOn = QDate();
}

bool AutoPrintMark::newDay(QDate today)
{
    if (!m_printedOn.isValid())
        return false;
    // Only a date after the print arms the mark: a clock set back across
    // midnight must not print a day a second time.
    const bool armed = today > m_printedOn;
    if (armed == m_armed)
        return false;
    m_armed = armed;
    return true;
}
