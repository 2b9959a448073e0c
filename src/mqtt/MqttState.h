#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// The publishing link as the operator reads it on the status line's tooltip:
//
//   MQTT: connected
//   MQTT: down since 14:05, 42 waiting: 10.0.0.5:1883 refused the connection ...
//   MQTT: not publishing, 3 waiting: port "x" in quenovarsMqtt.ini is not ...
//   MQTT: down since 14:05, 3 readings and 1 alarm event waiting: ...
//   MQTT: connected: alarm events refused by the broker: ...; 2 alarm events waiting
//
// and, on lines of their own, readings dropped, damaged readings skipped,
// what the outbox has to say about itself, an outbox that cannot be written
// (each also for the alarm events' outbox) and a password other users can
// read.
class MqttState
{
public:
    enum class Link
    {
        Connecting, // the first try since the start
        Connected,
        Down,
    };

    explicit MqttState(QString broker = {}) : m_broker(std::move(broker)) {}

    // `now` stamps the moment the link went down; it stays while it is down,
    // and through connections that end sooner than MqttBackoff::Stable after
    // they were made (the broker let the logger in, then closed it): those do
    // not end the outage. `reason` while connected: something the broker
    // refused that stops no reading (the "online" status).
    void setLink(Link link, const QString &reason, const QDateTime &now);
    void setCounts(qint64 waiting, qint64 dropped)
    {
        m_waiting = waiting;
        m_dropped = dropped;
    }
    // Nothing is sent while the settings have problems.
    void setSettingsProblems(const QStringList &problems) { m_settingsProblems = problems; }
    // Why readings cannot be written to the outbox, and how many are held in
    // memory meanwhile (still sent, but lost at a restart).
    void setOutboxProblem(const QString &problem, qint64 inMemory = 0)
    {
        m_outboxProblem = problem;
        m_inMemory = inMemory;
    }
    // Readings the outbox found damaged and never sent.
    void setDamaged(qint64 damaged) { m_damaged = damaged; }
    // What the outbox found on taking up what an earlier run left.
    void setOutboxNotice(const QString &notice) { m_outboxNotice = notice; }
    void setWarning(const QString &warning) { m_warning = warning; }

    // Where the alarm events' outbox stands, in its own words (`one` of
    // what it holds, the `outbox`'s name): what it waits with, dropped,
    // skipped, has to say or cannot write.
    struct EventOutbox
    {
        QString one;
        QString outbox;
        qint64 waiting = 0;
        qint64 dropped = 0;
        qint64 damaged = 0;
        QString problem;
        qint64 inMemory = 0;
        QString notice;
    };
    void setEventOutbox(const EventOutbox &events) { m_events = events; }
    // Why the broker refused the last alarm event it was sent (empty: it took
    // the last one). The readings go on meanwhile, so it is said, with the
    // alarm events that wait, while the link is up; down, the link's own
    // reason comes first and the alarm events are counted with the readings.
    void setEventsRefused(const QString &refusal) { m_eventsRefused = refusal; }

    Link link() const { return m_link; }
    const QDateTime &downSince() const { return m_downSince; }
    // `now` decides whether "since" needs its date as well.
    QString text(const QDateTime &now) const;

private:
    QString m_broker;
    Link m_link = Link::Connecting;
    QString m_reason;
    QDateTime m_downSince;
    // The start of the outage before the present connection, and when that
    // connection was made.
    QDateTime m_outageBefore;
    QDateTime m_connectedAt;
    qint64 m_waiting = 0;
    qint64 m_dropped = 0;
    QStringList m_settingsProblems;
    QString m_outboxProblem;
    qint64 m_inMemory = 0;
    qint64 m_damaged = 0;
    QString m_outboxNotice;
    QString m_warning;
    EventOutbox m_events;
    QString m_eventsRefused;
};
