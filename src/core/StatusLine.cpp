#include "core/StatusLine.h"

#include "core/Clock.h"

#include <QStringList>
#include <utility>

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

void StatusLine::setOrder(QList<StatusKey> order)
{
    const PanelStatus before = shownStatus();
    m_order = std::move(order);
    m_unordered.removeIf([this](const StatusKey &key) { return m_order.contains(key); });
    if (shownStatus() != before)
        emit changed(shownStatus());
}

void StatusLine::arrived(const StatusKey &key)
{
    if (key != Exchange && !m_order.contains(key) && !m_unordered.contains(key))
        m_unordered << key;
}

QList<StatusKey> StatusLine::places() const
{
    QList<StatusKey> places = m_order;
    if (!places.contains(Exchange))
        places.prepend(Exchange);
    return places + m_unordered;
}

void StatusLine::setHeldProblem(const StatusKey &key, const QString &text, const QString &reason)
{
    arrived(key);
    m_held.insert(key, {text, reason});
    emit changed(shownStatus());
}

void StatusLine::clearHeldProblem(const StatusKey &key)
{
    if (m_held.remove(key) > 0)
        emit changed(shownStatus());
}

void StatusLine::setDetail(const StatusKey &key, const QString &text)
{
    if (m_details.value(key) == text)
        return;
    if (text.isEmpty()) {
        m_details.remove(key);
    } else {
        arrived(key);
        m_details.insert(key, text);
    }
    emit changed(shownStatus());
}

PanelStatus StatusLine::shownStatus() const
{
    PanelStatus shown = m_status;
    if (m_outcomeBeside)
        shown.text += QStringLiteral("  |  ") + m_outcome.text;
    if (!m_held.isEmpty())
        shown.background = PanelStatus::PortError;
    QStringList tip;
    QStringList heldReasons;
    auto add = [&tip](const QString &line) {
        if (!line.isEmpty())
            tip << line;
    };
    for (const StatusKey &key : places()) {
        if (key == Exchange) {
            add(m_status.toolTip);
            if (m_outcomeBeside)
                add(m_outcome.line);
        }
        add(m_details.value(key));
        const auto held = m_held.constFind(key);
        if (held != m_held.cend()) {
            shown.text += QStringLiteral("  |  ") + held->text;
            tip << held->reason;
            heldReasons << held->reason;
        }
    }
    shown.toolTip = tip.join(QLatin1Char('\n'));

    QStringList reasons = heldReasons;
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
