#include "mqtt/MqttState.h"

#include "core/SinceText.h"
#include "mqtt/MqttBackoff.h"

namespace {
// "1 reading", "2 readings"; `what` may carry words before the noun.
QString readings(qint64 count, const QString &what = QStringLiteral("reading"))
{
    return QStringLiteral("%1 %2%3").arg(count).arg(what,
                                                    count == 1 ? QString() : QStringLiteral("s"));
}
} // namespace

void MqttState::setLink(Link link, const QString &reason, const QDateTime &now)
{
    if (link == Link::Down && (m_link != Link::Down || !m_downSince.isValid())) {
        const bool shortConnection = m_link == Link::Connected && m_connectedAt.isValid() &&
                                     m_connectedAt.secsTo(now) < MqttBackoff::Stable.count();
        m_downSince = shortConnection && m_outageBefore.isValid() ? m_outageBefore : now;
    }
    if (link == Link::Connected && m_link != Link::Connected) {
        m_outageBefore = m_downSince;
        m_connectedAt = now;
    }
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
        if (!m_reason.isEmpty())
            first += QStringLiteral(": ") + m_reason;
    }
    QStringList lines{first};
    if (m_dropped > 0)
        lines << QStringLiteral("MQTT: %1 dropped, the outbox was full").arg(readings(m_dropped));
    if (m_damaged > 0)
        lines << QStringLiteral("MQTT: %1 skipped")
                     .arg(readings(m_damaged, QStringLiteral("damaged reading")));
    if (!m_outboxNotice.isEmpty())
        lines << QStringLiteral("MQTT: ") + m_outboxNotice;
    if (!m_outboxProblem.isEmpty()) {
        QString line =
            QStringLiteral("MQTT: the outbox cannot be written (%1)").arg(m_outboxProblem);
        if (m_inMemory > 0)
            line += QStringLiteral(": %1 held in memory only, still sent to the broker, but lost "
                                   "at a restart until the outbox can be written again")
                        .arg(readings(m_inMemory));
        lines << line;
    }
    if (!m_warning.isEmpty())
        lines << QStringLiteral("MQTT: ") + m_warning;
    return lines.join(QLatin1Char('\n'));
}
