#include "print/DailyAutoPrint.h"

#include "core/Clock.h"
#include "core/SettingsFileReader.h"
#include "core/StatusReports.h"
#include "print/AutoPrintCheck.h"
#include "print/AutoPrintMarkFile.h"

#include <QDir>
#include <QFileInfo>

DailyAutoPrint::DailyAutoPrint(const Clock &clock, StatusReports &reports, QString markPath,
                               QObject *parent)
    : QObject(parent), m_clock(clock), m_reports(reports), m_markPath(std::move(markPath))
{
}

void DailyAutoPrint::load()
{
    Outcome read;
    m_mark = AutoPrintMarkFile::load(m_markPath, read);
    m_reports.setDetail(MarkFileDetail,
                        SettingsFileReader::notUsedNote(
                            m_markPath, read, QStringLiteral("the daily print is armed")));
    emit markChanged(m_mark.isArmed());
    followDay();
}

bool DailyAutoPrint::check(const QString &vremeAutoPrinta, const QString &hhmm)
{
    followDay();
    if (!AutoPrintCheck::timeReached(vremeAutoPrinta, hhmm) || !m_mark.isArmed())
        return false;
    // The time is the one the cycle ended at, not the one after a slow print.
    const QDateTime at = m_clock.now();
    if (m_print)
        m_print();
    setPrinted(at);
    return true;
}

void DailyAutoPrint::setPrinted(QDate day)
{
    m_mark.setPrinted(day);
    printedMarked();
}

void DailyAutoPrint::setPrinted(const QDateTime &at)
{
    m_mark.setPrinted(at);
    printedMarked();
}

void DailyAutoPrint::printedMarked()
{
    emit markChanged(m_mark.isArmed());
    save();
}

void DailyAutoPrint::arm()
{
    const bool hadDay = m_mark.printedOn().isValid();
    m_mark.arm();
    emit markChanged(m_mark.isArmed());
    // The file must not hold back the next print after a restart either.
    if (hadDay || QFileInfo::exists(m_markPath))
        save();
}

void DailyAutoPrint::followDay()
{
    const bool wasArmed = m_mark.isArmed();
    const QDate printedOn = m_mark.printedOn();
    const bool ranAhead = m_mark.follow(m_clock.now());
    if (ranAhead) {
        // Said once, as a fact: the print comes at the set time as on any day.
        m_reports.setDetail(RanAheadDetail,
                            QStringLiteral("Auto-print: the last one was dated ") +
                                printedOn.toString(QStringLiteral("dd.MM.yyyy")) +
                                QStringLiteral(", a day still to come: the clock had run ahead "
                                               "then; printing again at the set time"));
        save();
    } else if (m_mark.isArmed() && !wasArmed) {
        // A regular new day after that: nothing left to explain.
        m_reports.setDetail(RanAheadDetail, {});
    }
    if (m_mark.isArmed() != wasArmed)
        emit markChanged(m_mark.isArmed());
}

void DailyAutoPrint::save()
{
    const Outcome saved = AutoPrintMarkFile::save(m_markPath, m_mark);
    // The file holds back a second print after a restart.
    if (saved.ok)
        m_reports.setDetail(MarkFileDetail, {});
    else
        m_reports.reportOutcome(
            QStringLiteral("Auto-print day not saved: a restart may print it again"), false,
            QDir::toNativeSeparators(m_markPath) + QStringLiteral(": ") + saved.reason);
}
