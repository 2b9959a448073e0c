#pragma once

#include "core/AppContext.h"
#include "core/PanelSettings.h"
#include "core/StatusLine.h"
#include "log/DailyLog.h"
#include "panel/BytePort.h"
#include "panel/PanelProtocol.h"

#include <QDateTime>
#include <QObject>
#include <array>
#include <chrono>
#include <memory>

// Everything the panel window does that is not drawing: the panel settings
// and their file, the port and its opening, the protocol, and handing each
// complete reading to the day's log. It reports on the program's status line,
// which it does not own.
class PanelLink : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds OpenDelay{500};

    // What it says on the status line: the device in use, replies nobody
    // asked for, a torn record the log set aside, a panel settings file that
    // could not be used; held, a log that cannot be written and panel
    // settings that could not be saved.
    static inline const StatusKey PortDetail{QStringLiteral("PanelLink.port")};
    static inline const StatusKey UnrequestedDetail{QStringLiteral("PanelLink.unrequested")};
    static inline const StatusKey SetAsideDetail{QStringLiteral("PanelLink.setAside")};
    static inline const StatusKey SettingsFileDetail{QStringLiteral("PanelLink.settingsFile")};
    static inline const StatusKey LogProblem{QStringLiteral("PanelLink.log")};
    static inline const StatusKey SettingsProblem{QStringLiteral("PanelLink.settingsNotSaved")};

    // `makePort` makes the panel's port; without one the port cannot open.
    PanelLink(const AppContext &context, StatusLine &statusLine, const PortFactory &makePort,
              QObject *parent = nullptr);
    ~PanelLink() override;

    QString PanelIniPath() const;

    // Load step: reads the panel settings (defaults on any failure), shows
    // them, then opens the port after the short wait.
    void load();

    // Waits, then opens the port with Com and Baud. False, with "COM Port
    // Error!" on the status line, when it cannot be opened.
    bool OpenPort();

    // Request value n (1..4). The first request of a cycle first mends the
    // link: a port that failed or went away is opened again (no wait, once
    // a cycle; a failure says since when again, with the date once that was
    // another day), and the port's name is looked up again, so a COMn link
    // that appeared or moved is followed, and the tooltip says which device
    // the name led to before. When the device in use has left the machine
    // and the name now finds only a device its number falls back to, that
    // one is not taken: the port is unplugged until the device is back or
    // the operator saves the panel settings.
    void SendRequest(int n);

    // Sampling stopped (Timer / Stop, or no sampling time): every value on
    // show is as old as its last reading.
    void setSamplingStopped(bool stopped);

    // "Save-Close": writes the edited settings, closes the editor and the
    // port, and loads again. When the file cannot be written the edited
    // settings are used all the same and the status line says so.
    void SaveClose(const PanelSettings &edited);

    // Appends the current reading to the day's log and names the file to the
    // graph.
    void WriteLog();

    // When `com` leads to the device this logger has open: what the operator
    // is told instead of a test that would take the logger's replies (the
    // device and its last V01). Empty when it leads elsewhere.
    QString portInUse(const QString &com) const;

    // How the cycle went so far, for whoever judges it at its end: the values
    // the panel gave since its first request, whether the port failed, and
    // whether its record was made (and its reading told by readingTaken).
    struct CycleOutcome
    {
        std::array<float, 4> values{};
        std::array<bool, 4> given{};
        bool portFailed = false;
        bool recorded = false;
    };
    CycleOutcome cycleOutcome() const;

    const PanelSettings &settings() const { return m_settings; }
    PanelProtocol &protocol() { return m_protocol; }
    BytePort *port() const { return m_port.get(); }

signals:
    // The settings as they now stand, for the editor and the panel label.
    void settingsShown(const PanelSettings &settings);
    // "Save-Close" has written the file: the editor is put away.
    void editorClosed();
    // "Save-Close" has put the edited settings to use: the port is open on
    // them, or says why not. The panel may be asked at once.
    void settingsSaved();
    void logWritten(const QString &logFolder, const QString &filePath);
    // The cycle's record was just written (or kept in memory while the disk
    // refuses it): its reading, before anything else hears of it.
    void readingTaken(const DailyLog::Reading &reading);
    // A reading's record is on disk (emitted once for each, oldest first; a
    // record kept while the disk refused it comes when it is written).
    void readingOnDisk(const DailyLog::Reading &reading);
    // A first start (no panel settings file) found no panel on the default
    // port: it could not be opened or the first V01 went unanswered. Said
    // once; the operator is to choose the port.
    void portsWanted();
    // Value k (1..4) is current, or older than its cycle (stale); `lastReading`
    // is the "hh:mm" of its last reading, empty when there was none.
    void valueState(int k, bool stale, const QString &lastReading);

private:
    void apply(const PanelSettings &settings);
    // Opens the port now, without the wait; reports the outcome. A failure's
    // reason follows `why` when there is one.
    bool openNow(const QString &why = {});
    // A new cycle: the port opened again, or made to follow its name.
    void mendPort();
    void portFailed(const QString &reason);
    void showPort();
    void markStale(int k);
    // "COM1", or the device path when Com holds one.
    QString portName() const;
    void wantPorts();

    const AppContext &m_context;
    PanelSettings m_settings;
    std::unique_ptr<BytePort> m_port;
    StatusLine &m_statusLine;
    PanelProtocol m_protocol{m_statusLine};
    DailyLog m_log;
    // Since when the port has been failing, and why; invalid while it works.
    QDateTime m_failingSince;
    // The device of the last open that succeeded since the settings were
    // loaded, as the port names it; empty before.
    QString m_inUse;
    // What the name led to before it moved to the device in use, and until
    // when; empty while it has not moved.
    QString m_movedFrom;
    QDateTime m_movedAt;
    // Whether the panel gave a value since the cycle's first request.
    // The values the panel gave since the cycle's first request.
    std::array<bool, 4> m_givenThisCycle{};
    bool m_recordedThisCycle = false;
    std::array<QDateTime, 4> m_lastReading;
    // Started without a panel settings file and not yet heard from the
    // panel: a port that fails now asks the operator to choose one.
    bool m_firstStart = false;
};
