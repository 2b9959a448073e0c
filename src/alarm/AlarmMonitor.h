#pragma once

#include "alarm/AlarmEngine.h"
#include "alarm/AlarmJournal.h"
#include "alarm/AlarmSettingsFile.h"
#include "core/StatusKey.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <array>
#include <vector>

class StatusReports;

// The alarms as the running program keeps them: the settings from their
// file, the engine that judges each cycle, and the journal every change goes
// to before anyone is told of it. Each change is written to the journal
// first, then `changed` goes out, so the screen and the broker never show an
// alarm the journal does not hold (when the journal cannot be written the
// change is shown all the same, kept in memory, and the status line says
// so). Nothing here waits on the readings' path: a broken settings file or
// journal folder turns alarms off or keeps them in memory, never more.
class AlarmMonitor : public QObject
{
    Q_OBJECT
public:
    // What it says on the status line: a settings file that could not be
    // used, the alarms not back to normal, a journal that cannot be written.
    static inline const StatusKey SettingsFileDetail{QStringLiteral("AlarmMonitor.settingsFile")};
    static inline const StatusKey AlarmsDetail{QStringLiteral("AlarmMonitor.alarms")};
    static inline const StatusKey JournalProblem{QStringLiteral("AlarmMonitor.journal")};

    AlarmMonitor(QString settingsPath, QString journalFolder, StatusReports &reports,
                 QObject *parent = nullptr);

    // Reads the settings file and takes up the alarms still active or
    // unacknowledged in the journal, however long ago they were raised.
    void load(const QDateTime &now);
    // New settings (saved by Settings / Alarms...): alarms no longer watched
    // clear.
    void setSettings(const AlarmSettings &settings, const QDateTime &now);
    const AlarmSettings &settings() const { return m_engine.settings(); }
    QString settingsPath() const { return m_settingsPath; }

    // One sampling cycle: the values the panel gave; a cycle without any
    // reply; a port that could not be used. Each also tries again to write
    // the changes the journal could not take before.
    void cycle(const QDateTime &now, const std::array<float, 4> &values,
               const std::array<bool, 4> &given);
    void panelSilent(const QDateTime &now);
    void portFailed(const QDateTime &now);

    // The operator's actions.
    void acknowledge(const QString &source, AlarmCondition condition, const QDateTime &now);
    void acknowledgeAll(const QDateTime &now);
    void silence(const QDateTime &now);

    // The program ends: a last try to write the changes still kept in
    // memory, as every cycle tries.
    void flush();

    std::vector<AlarmSummary> alarms() const { return m_engine.alarms(); }
    std::optional<AlarmSummary> newest() const { return m_engine.newest(); }
    bool soundOn() const { return m_engine.soundOn(); }

    // The changes of `day`, from the journal (and those still waiting to be
    // written).
    std::vector<AlarmEvent> dayEvents(const QDate &day) const;

signals:
    // Alarms changed: these events are in the journal (or kept for it).
    void changed(const std::vector<AlarmEvent> &events);

private:
    void record(const AlarmEngine::Events &events);
    // Keeps in the journal the day from which a restart must read it back.
    void keepOpenSince(const QDate &today);
    void showOnStatusLine();

    QString m_settingsPath;
    StatusReports &m_reports;
    AlarmEngine m_engine;
    AlarmJournal m_journal;
    QString m_fileNote;
    QString m_setAside;               // a torn journal line set aside, for the operator
    std::optional<QDate> m_openSince; // as the journal's open-since.txt holds it
};
