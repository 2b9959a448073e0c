#pragma once

#include "mqtt/MqttSettings.h"

#include <QString>
#include <chrono>

struct mosquitto;

// Why a try to reach the broker failed, in the operator's words: what the
// link puts on the status line, and what the MQTT settings dialog's
// "Test connection" shows. It keeps what the client library said during the
// try (its last error, how the broker's certificate failed its check), which
// the words for a TLS failure need.
class MqttReasons
{
public:
    // How far the try had got when it failed.
    struct Connection
    {
        bool connected = false;
        // The broker answered something after accepting the connection.
        bool answered = false;
        // How long it had been up.
        std::chrono::seconds lasted{0};
    };

    explicit MqttReasons(MqttSettings settings);

    // A new try: what the last one learnt is forgotten.
    void reset();
    // The client library's log callback: its errors are kept.
    void noteLog(mosquitto *client, int level, const char *text);

    // A client library call that failed with `rc` (and errno `error`).
    QString forCode(int rc, int error, const Connection &connection) const;
    // The broker's CONNACK said no (an MQTT 5 reason code or a 3.1.1 return code).
    QString loginRefused(int rc, bool v5) const;
    QString notMqtt5() const;
    QString noAnswer(std::chrono::seconds deadline) const;
    QString noClient(int error) const;
    QString caFileUnreadable() const;

    // The client library's text for an MQTT 5 reason code, as part of a
    // sentence ("Not authorized" -> "not authorized").
    static QString reasonText(int reasonCode);

private:
    QString tlsReason() const;

    MqttSettings m_settings;
    // The client library's last error message (a TLS failure's detail).
    QString m_lastError;
    // How the broker's certificate failed its check (an X509_V_ERR_...), and
    // whether it was the client library's check of the host name.
    long m_verifyResult = 0;
    bool m_hostNameFailed = false;
};
