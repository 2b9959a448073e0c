#include "print/AutoPrintMark.h"

void AutoPrintMark::setPrinted(QDate day)
{
    m_armed = false;
    m_printedOn = day;
}

bool AutoPrintMark::newDay(QDate today)
{
    if (m_armed || m_printedOn == today)
        return false;
    m_armed = true;
    m_printedOn = QDate();
    return true;
}
