#include "core/StatusLine.h"

#include "core/Clock.h"

#include <QStringList>

void StatusLine::set(const QString &text, PanelStatus::Rgb background, const QString &toolTip)
{
    const PanelStatus next{text, background, toolTip, {}};
    if (next == m_status)
        return;
    m_status = next;
    // The next exchange takes the outcome's place, as it does when the
    // outcome stands alone.
    m_outcomeBeside = false;
    emit changed(shownStatus());
}

void StatusLine::reportOutcome(const QString &text, bool ok, const QString &reason)
{
    // A port that fails, or a panel that does not answer, keeps its place on
    // the status line: the outcome goes beside it, never over it, so that a
    // print done does not hide for a whole cycle that no reading is taken.
    const bool exchangeFailing = (m_status.background == PanelStatus::PortError ||
                                  m_status.background == PanelStatus::NoResponse) &&
                                 m_status.text != m_outcome.text;
    m_outcome.text = text;
    m_outcome.line = reason.isEmpty() ? text : text + QStringLiteral(": ") + reason;
    m_outcome.at = m_clock ? m_clock->now() : QDateTime();
    m_outcome.duringFailure = exchangeFailing;
    m_outcomeBeside = exchangeFailing;
    // Said even when the same outcome comes again: it is new on the reason line.
    if (!exchangeFailing)
        m_status = {text, ok ? PanelStatus::Receiving : PanelStatus::PortError, reason, {}};
    emit changed(shownStatus());
}

void StatusLine::setHeldProblem(Held kind, const QString &text, const QString &reason)
{
    m_held.insert(kind, {text, reason});
    emit changed(shownStatus());
}

void StatusLine::clearHeldProblem(Held kind)
{
    if (m_held.remove(kind) > 0)
        emit changed(shownStatus());
}

void StatusLine::setDetail(Detail kind, const QString &text)
{
    if (m_details.value(kind) == text)
        return;
    if (text.isEmpty())
        m_details.remove(kind);
    else
        m_details.insert(kind, text);
    emit changed(shownStatus());
}

PanelStatus StatusLine::shownStatus() const
{
    PanelStatus shown = m_status;
    QStringList tip;
    auto add = [&tip](const QString &line) {
        if (!line.isEmpty())
            tip << line;
    };
    add(m_details.value(Detail::Port));
    add(m_status.toolTip);
    if (m_outcomeBeside) {
        shown.text += QStringLiteral("  |  ") + m_outcome.text;
        add(m_outcome.line);
    }
    add(m_details.value(Detail::Unrequested));
    add(m_details.value(Detail::Log));
    add(m_details.value(Detail::SettingsFile));
    add(m_details.value(Detail::PanelFile));
    add(m_details.value(Detail::MqttFile));
    add(m_details.value(Detail::PrinterFile));
    add(m_details.value(Detail::AutoPrintFile));
    add(m_details.value(Detail::AlarmFile));
    add(m_details.value(Detail::ReportFile));
    if (!m_held.isEmpty())
        shown.background = PanelStatus::PortError;
    for (const HeldProblem &problem : m_held) {
        shown.text += QStringLiteral("  |  ") + problem.text;
        tip << problem.reason;
    }
    add(m_details.value(Detail::Mqtt));
    add(m_details.value(Detail::AutoPrint));
    add(m_details.value(Detail::Alarms));
    shown.toolTip = tip.join(QLatin1Char('\n'));

    QStringList reasons;
    for (const HeldProblem &problem : m_held)
        reasons << problem.reason;
    const bool failing = m_status.background == PanelStatus::PortError ||
                         m_status.background == PanelStatus::NoResponse;
    // (A failed outcome is told with its own words.)
    if (reasons.isEmpty() && failing && m_status.text != m_outcome.text)
        reasons << m_status.toolTip;
    // An outcome that came while the exchange was failing follows its reason.
    if ((reasons.isEmpty() || (m_outcome.duringFailure && m_held.isEmpty())) &&
        !m_outcome.line.isEmpty()) {
        const bool fresh = !m_clock || !m_outcome.at.isValid() ||
                           m_outcome.at.secsTo(m_clock->now()) < OutcomeSeconds;
        if (fresh)
            reasons << m_outcome.line;
    }
    reasons.removeAll(QString());
    shown.reason = reasons.join(QLatin1Char('\n'));
    return shown;
}
