#pragma once

#include <QString>

// How every part of the program tells the operator something on the status
// line. Reporters say what they have to say and nothing more; the status line
// alone decides how it all reads together (see StatusLine).
class StatusReports
{
public:
    // Problems that outlast one exchange with the panel (a log that cannot
    // be written, panel settings that could not be saved): they stay after
    // whatever else the status line shows, on red, until cleared.
    enum class Held
    {
        Log,
        PanelSettings,
        AlarmJournal
    };

    // Facts rather than problems, each one or more lines of the tooltip only:
    // the device in use, replies that nobody asked for, a torn record the
    // log set aside, each settings file that is there but could not be used,
    // the state of publishing to the plant's broker, a daily print dated by a
    // clock that had run ahead, the alarms that are not back to normal.
    enum class Detail
    {
        Port,
        Unrequested,
        Log,
        SettingsFile,
        PanelFile,
        MqttFile,
        PrinterFile,
        AutoPrintFile,
        AlarmFile,
        ReportFile,
        Mqtt,
        AutoPrint,
        Alarms
    };

    // An outcome the operator should see (a print done or failed): on the
    // exchange's green when it went well, on the port error's red when it did
    // not, with `reason` (may be empty) as the longer story. While the port
    // fails or the panel does not answer, that stays and the outcome is shown
    // beside it.
    virtual void reportOutcome(const QString &text, bool ok, const QString &reason) = 0;

    virtual void setHeldProblem(Held kind, const QString &text, const QString &reason) = 0;
    virtual void clearHeldProblem(Held kind) = 0;

    // An empty text removes the detail.
    virtual void setDetail(Detail kind, const QString &text) = 0;

protected:
    StatusReports() = default;
    StatusReports(const StatusReports &) = default;
    StatusReports &operator=(const StatusReports &) = default;
    ~StatusReports() = default;
};
