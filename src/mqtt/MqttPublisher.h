#pragma once

#include "core/StatusReports.h"
#include "mqtt/MqttOutbox.h"
#include "mqtt/MqttSettingsFile.h"
#include "mqtt/MqttState.h"
#include "mqtt/ReadingMessage.h"

#include <QObject>
#include <QString>
#include <QThread>
#include <memory>

class Clock;
class MqttLink;

// Publishes every reading to the plant's MQTT broker. publish() is all the
// measuring cycle does: the reading joins the outbox on disk and the link's
// thread is told; the connection, its waits and its failures are that
// thread's (MqttLink). Each change of an alarm goes the same way, through an
// outbox of its own, and the list of alarms is retained at the broker. The
// state for the operator is one text, a detail of the status line's tooltip.
class MqttPublisher : public QObject
{
    Q_OBJECT
public:
    // The state of publishing on the status line's tooltip.
    static inline const StatusKey StateDetail{QStringLiteral("MqttPublisher.state")};

    // `outboxFolder` keeps the readings until the broker has them, and its
    // folder "alarms" the alarm events; past `capacity` waiting readings (or
    // alarm events) the oldest are dropped. The state goes to
    // `reports`, which outlives the publisher.
    MqttPublisher(MqttSettingsFile::Loaded settings, const QString &outboxFolder,
                  const Clock &clock, StatusReports &reports, QObject *parent = nullptr,
                  qint64 capacity = MqttOutbox::DefaultCapacity);
    // Says "offline" to the broker when connected and stops the link's thread.
    ~MqttPublisher() override;

    // Takes up the outbox and starts the link, unless the settings have
    // problems (then the readings wait in the outbox).
    void start();

    // A reading whose record is on disk.
    void publish(const ReadingMessage &reading);
    // One change of one alarm, a JSON object: it goes to topic/alarms/events
    // with its own "seq" added, as gapless as the readings'. One the broker
    // refuses waits, and holds back no reading (MqttLink).
    void publishAlarmEvent(const QByteArray &json);
    // The list of alarms now, a JSON array: retained at topic/alarms, the
    // newest only, also given again on each connection.
    void publishAlarms(const QByteArray &json);

    QString stateText() const { return m_text; }
    MqttState::Link link() const { return m_state.link(); }
    qint64 waiting() const;
    qint64 alarmEventsWaiting() const;
    const MqttSettings &settings() const { return m_settings.settings; }

private:
    void showState();

    MqttSettingsFile::Loaded m_settings;
    const Clock &m_clock;
    StatusReports &m_reports;
    std::unique_ptr<MqttOutbox> m_outbox;
    std::unique_ptr<MqttOutbox> m_events;
    // The newest list of alarms, until the link is there to take it.
    QByteArray m_alarms;
    QThread m_thread;
    MqttLink *m_link = nullptr;
    MqttState m_state;
    QString m_text;
};
