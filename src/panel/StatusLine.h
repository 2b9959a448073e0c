#pragma once

#include "panel/PanelStatus.h"

#include <QMap>
#include <QObject>
#include <QString>

// The panel window's status line as the program keeps it: the latest status
// of the exchange with the panel, problems that outlast one exchange, and the
// outcomes other parts of the program report there (a print done or failed).
class StatusLine : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // The exchange's own status, without the held problems.
    const PanelStatus &status() const { return m_status; }
    void set(const QString &text, PanelStatus::Rgb background, const QString &toolTip);
    void setText(const QString &text) { set(text, m_status.background, m_status.toolTip); }
    void setBackground(PanelStatus::Rgb background)
    {
        set(m_status.text, background, m_status.toolTip);
    }
    void clearToolTip() { set(m_status.text, m_status.background, {}); }

    // Any other outcome the operator should see: on the exchange's green when
    // it went well, on the port error's red when it did not.
    void reportOutcome(const QString &text, bool ok, const QString &reason = {});

    // Problems that outlast one exchange (a log that cannot be written, panel
    // settings that could not be saved) stay on the status line, after
    // whatever the exchange shows, until they are cleared.
    enum class Held
    {
        Log,
        PanelSettings
    };
    void setHeldProblem(Held kind, const QString &text, const QString &reason);
    void clearHeldProblem(Held kind);
    bool hasHeldProblem(Held kind) const { return m_held.contains(kind); }

    // Facts about the link rather than problems, shown in the tooltip only:
    // the device in use, replies that nobody asked for. An empty text
    // removes the line.
    enum class Detail
    {
        Port,
        Unrequested
    };
    void setDetail(Detail kind, const QString &text);
    QString detail(Detail kind) const { return m_details.value(kind); }

    // What the status line shows: the exchange's status with the held
    // problems added; the tooltip names the port first.
    PanelStatus shownStatus() const;

signals:
    void changed(const PanelStatus &shown);

private:
    struct HeldProblem
    {
        QString text;
        QString reason;
    };

    PanelStatus m_status;
    QMap<Held, HeldProblem> m_held;
    QMap<Detail, QString> m_details;
};
