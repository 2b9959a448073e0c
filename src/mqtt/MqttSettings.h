#pragma once

#include <QString>

// Where and how the readings are published: the [broker] section of
// ExeName + "Mqtt.ini". Without a host nothing is published.
struct MqttSettings
{
    static constexpr int DefaultPort = 1883;
    static constexpr int DefaultQos = 1;
    static constexpr int DefaultMaxRate = 50;

    QString host;
    int port = DefaultPort;
    // Readings go to this topic, the link's state to topic + "/status", the
    // alarms to topic + "/alarms" and each change of one to
    // topic + "/alarms/events".
    QString topic;
    // Empty: the client library makes up a unique one.
    QString clientId;
    QString username;
    // Never shown, logged or put on a tooltip.
    QString password;
    bool tls = false;
    // Empty with tls: the system's certificate authorities.
    QString caFile;
    // 0 (at most once) or 1 (at least once: a reading leaves the outbox only
    // when the broker has acknowledged it).
    int qos = DefaultQos;
    // Readings sent a second at most, so that a backlog after an outage does
    // not outrun the broker's queue for a slower subscriber; 0: no limit.
    int maxRate = DefaultMaxRate;

    bool enabled() const { return !host.trimmed().isEmpty(); }
    QString statusTopic() const { return topic + QStringLiteral("/status"); }
    QString alarmsTopic() const { return topic + QStringLiteral("/alarms"); }
    QString alarmEventsTopic() const { return topic + QStringLiteral("/alarms/events"); }
    // "host:port", for the operator.
    QString brokerText() const { return host.trimmed() + QLatin1Char(':') + QString::number(port); }

    // "quenovars/<machine>/panel1", the machine's name made fit for a topic
    // level (no "/", "+" or "#").
    static QString defaultTopic(const QString &machineName);
};
