#include "print/AutoPrintMark.h"

namespace {
// A clock set back by up to this much from a print that went out just after
// midnight is the same day, not one before it.
constexpr qint64 LongestSetBackSecs = 12 * 60 * 60;
} // namespace

void AutoPrintMark::setPrinted(QDate day)
{
    m_armed = false;
    m_printedOn = day;
    m_printedAt = QDateTime();
}

void AutoPrintMark::setPrinted(const QDateTime &at)
{
    setPrinted(at.date());
    m_printedAt = at;
}

void AutoPrintMark::arm()
{
    m_armed = true;
    m_printedOn = QDate();
    m_printedAt = QDateTime();
}

bool AutoPrintMark::follow(const QDateTime &now)
{
    if (!m_printedOn.isValid())
        return false;
    const QDate today = now.date();
    if (today < m_printedOn) {
        const bool setBack = m_printedAt.isValid() && now.secsTo(m_printedAt) <= LongestSetBackSecs;
        if (!setBack) {
            arm();
            return true;
        }
    }
    m_armed = today > m_printedOn;
    return false;
}
