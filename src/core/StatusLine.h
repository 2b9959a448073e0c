#pragma once

#include "core/PanelStatus.h"
#include "core/StatusReports.h"

#include <QDateTime>
#include <QList>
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

    // The place of the exchange's own reason in the order, with an outcome
    // shown beside a failing exchange; first when the order does not name it.
    static inline const StatusKey Exchange{QStringLiteral("StatusLine.exchange")};

    using QObject::QObject;

    // The order in which the tooltip lists the details and the held problems
    // (and the status line and the reason line the held problems), told once
    // by whoever assembles the program: at each key, its detail, then its
    // held problem's reason. Keys the order does not name follow the named
    // ones, in the order they were first reported.
    void setOrder(QList<StatusKey> order);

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

    void setHeldProblem(const StatusKey &key, const QString &text, const QString &reason) override;
    void clearHeldProblem(const StatusKey &key) override;
    bool hasHeldProblem(const StatusKey &key) const { return m_held.contains(key); }

    void setDetail(const StatusKey &key, const QString &text) override;
    QString detail(const StatusKey &key) const { return m_details.value(key); }

    // What the status line shows: the exchange's text, an outcome that came
    // while the exchange was failing beside it (until the next exchange), and
    // the held problems after them, on red while any is held. The tooltip, a
    // line (or more) for each part, in the order given (setOrder): the
    // details, the held problems' reasons, and at Exchange the exchange's
    // reason and the outcome beside it. The reason line: the held problems'
    // reasons, else the exchange's reason while it has failed (followed by
    // an outcome that came meanwhile), else the latest outcome, each outcome
    // for OutcomeSeconds.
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
    // The keys as the tooltip lists them: those of the order, then the
    // others as they first came.
    QList<StatusKey> places() const;
    void arrived(const StatusKey &key);

    QList<StatusKey> m_order;
    QList<StatusKey> m_unordered;
    QMap<StatusKey, HeldProblem> m_held;
    QMap<StatusKey, QString> m_details;
};
