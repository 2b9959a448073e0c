/*
 * Keeps the exchange's status apart from the held problems, and emits changed with the two
 * composed whenever what is shown may differ.
 */
#include "panel/StatusLine.h"

void StatusLine::set(const QString &text, PanelStatus::Rgb background, const QString &toolTip)
{
    const PanelStatus next{text, background, toolTip};
    // A repeated identical status emits nothing.
    if (next == m_status)
        return;
    m_status = next;
    emit changed(shownStatus());
}

void StatusLine::reportOutcome(const QString &text, bool ok, const QString &reason)
{
    set(text, ok ? PanelStatus::Receiving : PanelStatus::PortError, reason);
}

void StatusLine::setHeldProblem(Held kind, const QString &text, const QString &reason)
{
    m_held.insert(kind, {text, reason});
    emit changed(shownStatus());
}

void StatusLine::clearHeldProblem(Held kind)
{
    // Clearing a kind that is not held emits nothing.
    if (m_held.remove(kind) > 0)
        emit changed(shownStatus());
}

PanelStatus StatusLine::shownStatus() const
{
    if (m_held.isEmpty())
        return m_status;
    PanelStatus shown = m_status;
    shown.background = PanelStatus::PortError;
    // Keys come in enum order, so Log comes before PanelSettings: "Receiving" with "log full" held
    // shows "Receiving  |  log full" on red.
    for (const HeldProblem &problem : m_held) {
        shown.text += QStringLiteral("  |  ") + problem.text;
        if (!shown.toolTip.isEmpty())
            shown.toolTip += QLatin1Char('\n');
        shown.toolTip += problem.reason;
    }
    return shown;
}
