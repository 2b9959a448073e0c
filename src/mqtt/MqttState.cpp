#include "mqtt/MqttState.h"

#include "core/SinceText.h"

void MqttState::setLink(Link link, const QString &reason, const QDateTime &now)
{
    if (link == Link::Down && (m_link != Link::Down || !m_downSince.isValid()))
        m_downSince = now;
    if (link != Link::Down)
        m_downSince = QDateTime();
    m_link = link;
    m_reason = reason;
}

QString MqttState::text(const QDateTime &now) const
{
    const QString waiting =
        m_waiting > 0 ? QStringLiteral(", %1 waiting").arg(m_waiting) : QString();
    QString first;
    if (!m_settingsProblems.isEmpty()) {
        first = QStringLiteral("MQTT: not publishing%1: %2")
                    .arg(waiting, m_settingsProblems.join(QStringLiteral("; ")));
    } else {
        switch (m_link) {
        case Link::Connecting:
            first = QStringLiteral("MQTT: connecting to %1%2").arg(m_broker, waiting);
            break;
        case Link::Connected:
            first = QStringLiteral("MQTT: connected%1").arg(waiting);
            break;
        case Link::Down:
            first = QStringLiteral("MQTT: down since %1%2")
                        .arg(SinceText::since(m_downSince, now), waiting);
            break;
        }
        if (m_link != Link::Connected && !m_reason.isEmpty())
            first += QStringLiteral(": ") + m_reason;
    }
    QStringList lines{first};
    if (m_dropped > 0)
        lines << QStringLiteral("MQTT: %1 readings dropped, the outbox was full").arg(m_dropped);
    if (!m_outboxProblem.isEmpty())
        lines << QStringLiteral("MQTT: readings cannot be kept for the broker: %1")
                     .arg(m_outboxProblem);
    if (!m_warning.isEmpty())
        lines << QStringLiteral("MQTT: ") + m_warning;
    return lines.join(QLatin1Char('\n'));
}
