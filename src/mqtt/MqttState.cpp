/*
 * Holds the publishing link's state and counts, and writes them as the tooltip's lines. setLink()
 * records when an outage began and carries that start across a connection that ends quickly.
 * text() builds a first line from the settings problems or the link state, the reasons and the
 * waiting counts. It then adds lines for each outbox (readings, then alarm events) and for the
 * password warning.
 */
#include "mqtt/MqttState.h"

#include "core/SinceText.h"
#include "mqtt/MqttBackoff.h"

namespace {
// "1 reading", "2 readings"; `what` may carry words before the noun.
QString readings(qint64 count, const QString &what = QStringLiteral("reading"))
{
    // For example, readings(2, "alarm event") gives "2 alarm events", and readings(1) gives "1
    // reading".
    return QStringLiteral("%1 %2%3").arg(count).arg(what,
                                                    count == 1 ? QString() : QStringLiteral("s"));
}
} // namespace

void MqttState::setLink(Link link, const QString &reason, const QDateTime &now)
{
    // The stamp is set only on going down, or when down without one. A connection that ends before
    // Stable keeps the earlier outage's start: down at 14:05, connected 14:10:00, dropped 14:10:03
    // still reads "down since 14:05".
    if (link == Link::Down && (m_link != Link::Down || !m_downSince.isValid())) {
        const bool shortConnection = m_link == Link::Connected && m_connectedAt.isValid() &&
                                     m_connectedAt.secsTo(now) < MqttBackoff::Stable.count();
        m_downSince = shortConnection && m_outageBefore.isValid() ? m_outageBefore : now;
    }
    if (link == Link::Connected && m_link != Link::Connected) {
        // Remembers the outage this connection ended (invalid if there was none), so a short
        // connection can restore it.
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
    // Readings alone are only counted, as they always were; with alarm
    // events waiting as well each count says what it counts. Refused alarm
    // events are counted where their refusal is said.
    const QString &event = m_events.one;
    // Refused alarm events are told on their own only while connected and with no settings
    // problems; otherwise they are counted as waiting with the readings.
    const bool eventsRefused =
        !m_eventsRefused.isEmpty() && m_link == Link::Connected && m_settingsProblems.isEmpty();
    const qint64 eventsWaiting = eventsRefused ? 0 : m_events.waiting;
    QString waiting;
    // With alarm events also waiting, each count names what it counts. Readings alone, with
    // refused events said later, read "3 readings waiting"; readings alone otherwise keep the bare
    // ", 3 waiting".
    if (eventsWaiting > 0 && m_waiting > 0)
        waiting = QStringLiteral(", %1 and %2 waiting")
                      .arg(readings(m_waiting), readings(eventsWaiting, event));
    else if (eventsWaiting > 0)
        waiting = QStringLiteral(", %1 waiting").arg(readings(eventsWaiting, event));
    else if (m_waiting > 0 && m_events.waiting > 0)
        waiting = QStringLiteral(", %1 waiting").arg(readings(m_waiting));
    else if (m_waiting > 0)
        waiting = QStringLiteral(", %1 waiting").arg(m_waiting);
    QString first;
    // Settings problems replace the link state, since nothing is sent while they last.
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
        QStringList said;
        if (!m_reason.isEmpty())
            said << m_reason;
        if (eventsRefused) {
            said << m_eventsRefused;
            if (m_events.waiting > 0)
                said << QStringLiteral("%1 waiting").arg(readings(m_events.waiting, event));
        }
        if (!said.isEmpty())
            first += QStringLiteral(": ") + said.join(QStringLiteral("; "));
    }
    QStringList lines{first};
    // What each outbox has to say, in the words for what it holds.
    const auto tellOutbox = [&lines](const QString &what, const QString &outbox, qint64 dropped,
                                     qint64 damaged, const QString &notice, const QString &problem,
                                     qint64 inMemory) {
        if (dropped > 0)
            lines << QStringLiteral("MQTT: %1 dropped, the %2 was full")
                         .arg(readings(dropped, what), outbox);
        if (damaged > 0)
            lines << QStringLiteral("MQTT: %1 skipped")
                         .arg(readings(damaged, QStringLiteral("damaged ") + what));
        if (!notice.isEmpty())
            lines << QStringLiteral("MQTT: ") + notice;
        if (!problem.isEmpty()) {
            QString line =
                QStringLiteral("MQTT: the %1 cannot be written (%2)").arg(outbox, problem);
            if (inMemory > 0)
                line += QStringLiteral(": %1 held in memory only, still sent to the broker, but "
                                       "lost at a restart until the %2 can be written again")
                            .arg(readings(inMemory, what), outbox);
            lines << line;
        }
    };
    tellOutbox(QStringLiteral("reading"), QStringLiteral("outbox"), m_dropped, m_damaged,
               m_outboxNotice, m_outboxProblem, m_inMemory);
    tellOutbox(event, m_events.outbox, m_events.dropped, m_events.damaged, m_events.notice,
               m_events.problem, m_events.inMemory);
    if (!m_warning.isEmpty())
        lines << QStringLiteral("MQTT: ") + m_warning;
    return lines.join(QLatin1Char('\n'));
}
