#pragma once

#include "core/PanelStatus.h"
#include "core/StatusReports.h"

#include <QDateTime>
#include <QMap>
#include <QObject>
#include <QString>

// The status line as the program keeps it, one for the whole program: the
// latest status of the exchange with the panel, and whatever the other parts
// report through StatusReports. It composes what is shown (shownStatus) and
// says when that changes; the window that shows it only draws it.
class Clock;

class StatusLine : public QObject, public StatusReports
{
    Q_OBJECT
public:
    // An outcome stays on the reason line at least this long, unless a
    // problem takes its place: the next exchange soon replaces it on the
    // status line itself.
    static constexpr qint64 OutcomeSeconds = 60;

    using QObject::QObject;

    // The clock that times how long an outcome stays; without one it stays
    // until something else is said.
    void setClock(const Clock *clock) { m_clock = clock; }

    // The exchange's own status, without the held problems and the details.
    const PanelStatus &status() const { return m_status; }
    void set(const QString &text, PanelStatus::Rgb background, const QString &toolTip);
    void setText(const QString &text) { set(text, m_status.background, m_status.toolTip); }
    void setBackground(PanelStatus::Rgb background)
    {
        set(m_status.text, background, m_status.toolTip);
    }
    void clearToolTip() { set(m_status.text, m_status.background, {}); }

    void reportOutcome(const QString &text, bool ok, const QString &reason) override;

    void setHeldProblem(Held kind, const QString &text, const QString &reason) override;
    void clearHeldProblem(Held kind) override;
    bool hasHeldProblem(Held kind) const { return m_held.contains(kind); }

    void setDetail(Detail kind, const QString &text) override;
    QString detail(Detail kind) const { return m_details.value(kind); }

    // What the status line shows: the exchange's text, an outcome that came
    // while the exchange was failing beside it (until the next exchange), and
    // the held problems after them, on red while any is held. The tooltip, a
    // line (or more) for each part, in this order: the port, the exchange's
    // reason, the outcome beside it, unrequested replies, the settings files,
    // the held problems' reasons, publishing to the broker, the daily print,
    // the alarms. The reason line: the held problems' reasons, else the
    // exchange's reason while it has failed (followed by an outcome that came
    // meanwhile), else the latest outcome, each outcome for OutcomeSeconds.
    PanelStatus shownStatus() const;

signals:
    void changed(const PanelStatus &shown);

private:
    struct HeldProblem
    {
        QString text;
        QString reason;
    };

    struct Outcome
    {
        QString text;
        QString line; // the text with its reason
        QDateTime at;
        // Came while the exchange was failing: shown beside it, not in its place.
        bool duringFailure = false;
    };

    const Clock *m_clock = nullptr;
    PanelStatus m_status;
    Outcome m_outcome;
    // The outcome is on the status line beside the failing exchange, until
    // the next exchange.
    bool m_outcomeBeside = false;
    QMap<Held, HeldProblem> m_held;
    QMap<Detail, QString> m_details;
};
