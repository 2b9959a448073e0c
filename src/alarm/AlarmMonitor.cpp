/*
 * Ties the settings file, the alarm engine and the journal together. load builds the engine from
 * the file's settings, hands it the events the journal still holds open, and reads back the
 * journal's open-since day. After that, every cycle, settings change and operator action sends the
 * engine's events through record. record appends them to the journal, raises or clears the held
 * journal problem, moves the open-since day, and rebuilds the status line. Only after all of that
 * does changed go out.
 */
#include "alarm/AlarmMonitor.h"

#include "alarm/AlarmDescription.h"
#include "core/StatusReports.h"

#include <QStringList>
#include <algorithm>

AlarmMonitor::AlarmMonitor(QString settingsPath, QString journalFolder, StatusReports &reports,
                           QObject *parent)
    : QObject(parent), m_settingsPath(std::move(settingsPath)), m_reports(reports),
      m_journal(std::move(journalFolder))
{
}

void AlarmMonitor::load(const QDateTime &now)
{
    // The note is set on every load, so an empty note clears a problem left from an earlier load.
    const AlarmSettingsFile::Loaded loaded = AlarmSettingsFile::load(m_settingsPath);
    m_fileNote = AlarmSettingsFile::note(m_settingsPath, loaded);
    m_reports.setDetail(SettingsFileDetail, m_fileNote);
    // The engine starts from the settings, then takes up what the journal
    // says is still open; changes the new settings bring come after.
    m_engine = AlarmEngine(loaded.settings);
    const AlarmJournal::Events open = m_journal.readOpen(now.date());
    m_engine.restore(open.events);
    // Taken from the journal, so keepOpenSince compares against what is on disk and not against a
    // guess.
    m_openSince = m_journal.openSince();
    keepOpenSince(now.date());
    showOnStatusLine();
    // changed is sent even with no events, so listeners look again once the engine has been
    // replaced.
    emit changed({});
}

void AlarmMonitor::setSettings(const AlarmSettings &settings, const QDateTime &now)
{
    // Settings from outside the file make the file's note stale, so it is dropped.
    m_fileNote.clear();
    m_reports.setDetail(SettingsFileDetail, {});
    record(m_engine.setSettings(settings, now));
}

void AlarmMonitor::cycle(const QDateTime &now, const std::array<float, 4> &values,
                         const std::array<bool, 4> &given)
{
    record(m_engine.evaluate(now, values, given));
}

void AlarmMonitor::panelSilent(const QDateTime &now)
{
    record(m_engine.panelSilent(now));
}

void AlarmMonitor::portFailed(const QDateTime &now)
{
    record(m_engine.portFailed(now));
}

void AlarmMonitor::acknowledge(const QString &source, AlarmCondition condition,
                               const QDateTime &now)
{
    record(m_engine.acknowledge(source, condition, now));
}

void AlarmMonitor::acknowledgeAll(const QDateTime &now)
{
    record(m_engine.acknowledgeAll(now));
}

void AlarmMonitor::silence(const QDateTime &now)
{
    record(m_engine.silence(now));
}

std::vector<AlarmEvent> AlarmMonitor::dayEvents(const QDate &day) const
{
    return m_journal.readDay(day).events;
}

void AlarmMonitor::flush()
{
    // An empty list makes record do nothing, unless the journal still keeps changes it could not
    // write before.
    record({});
}

void AlarmMonitor::record(const AlarmEngine::Events &events)
{
    // Without news, only changes still waiting for the disk are tried again.
    if (events.empty() && !m_journal.hasKept())
        return;
    const AlarmJournal::Result written = m_journal.append(events);
    // The last torn line set aside stays shown; a later result with none does not clear it.
    if (!written.setAside.isEmpty())
        m_setAside = written.setAside;
    if (written.written.ok) {
        m_reports.clearHeldProblem(JournalProblem);
    } else {
        // For example, "Alarm journal not written! <reason> (3 kept)", with the folder and any
        // lost count in the longer reason.
        QString text = QStringLiteral("Alarm journal not written! ") + written.written.reason;
        if (written.kept > 0)
            text += QStringLiteral(" (%1 kept)").arg(written.kept);
        QString reason = m_journal.folder() + QStringLiteral(": ") + written.written.reason +
                         QStringLiteral("\nThe alarms are watched and shown all the same.");
        if (written.dropped > 0)
            reason += QStringLiteral("\n%1 earlier alarm changes were lost.").arg(written.dropped);
        m_reports.setHeldProblem(JournalProblem, text, reason);
    }
    // The date of the last event stands for today, the earliest day keepOpenSince may settle on.
    if (!events.empty())
        keepOpenSince(events.back().when.date());
    showOnStatusLine();
    if (!events.empty())
        emit changed(events);
}

void AlarmMonitor::keepOpenSince(const QDate &today)
{
    // Starting at today, with no alarm open the day becomes today. With alarms since day 3 and day
    // 5 and today day 7, it becomes day 3.
    QDate since = today;
    for (const AlarmSummary &alarm : m_engine.alarms())
        if (alarm.since.isValid())
            since = std::min(since, alarm.since.date());
    if (m_openSince == since)
        return;
    // Earlier is always safe. Later (or a first date) only once the journal
    // holds every change: a restart must not skip the days of an alarm
    // whose clearing is still in memory.
    if (m_journal.hasKept() && (!m_openSince || since > *m_openSince))
        return;
    // m_openSince follows only a successful write, so a failed one is tried again at the next
    // record.
    if (m_journal.writeOpenSince(since).ok)
        m_openSince = since;
}

void AlarmMonitor::showOnStatusLine()
{
    // One line per alarm the engine still holds, with the set-aside text last.
    QStringList lines;
    for (const AlarmSummary &alarm : m_engine.alarms())
        lines << QStringLiteral("Alarm: %1 (%2)")
                     .arg(AlarmDescription::line(alarm), AlarmText::state(alarm.state));
    if (!m_setAside.isEmpty())
        lines << m_setAside;
    m_reports.setDetail(AlarmsDetail, lines.join(QLatin1Char('\n')));
}
