#pragma once

#include "mqtt/MqttBackoff.h"
#include "mqtt/MqttSettings.h"

#include <QObject>
#include <QString>
#include <chrono>
#include <map>
#include <set>

class MqttOutbox;
class QSocketNotifier;
class QTimer;
struct mosquitto;

// The connection to the broker, run on a thread of its own so that a broker
// that is slow, away or not even found never costs the measuring cycle any
// time. It owns the client library's client and drives it from this
// thread's event loop (the socket's notifiers and a one-second timer), sends
// the outbox in order, lets a reading leave the outbox only once the broker
// has it (its PUBACK, with QoS 1), and tries again after a failure, waiting
// 1 s, then twice as long each time up to 60 s. Each try starts a new
// client, so a reading never goes out twice from the client's own queue;
// after a failure the readings not acknowledged go again from the outbox.
//
// The broker holds "online" at topic/status while the link is up, and
// "offline" after it: said on closing, and left as the client's last will
// for the broker to say when the link breaks.
class MqttLink : public QObject
{
    Q_OBJECT
public:
    // Readings in flight at once.
    static constexpr int Window = 20;
    static constexpr std::chrono::seconds ConnectTimeout{10};
    static constexpr int KeepAliveSeconds = 30;

    MqttLink(MqttSettings settings, MqttOutbox &outbox);
    ~MqttLink() override;

    // These run on the link's thread.
    // The first try, at once.
    void start();
    // New readings are in the outbox.
    void readingsAppended();
    // Says "offline", closes the connection, has the outbox on the device.
    void stop();

signals:
    // `link` is an MqttState::Link; `reason` says why it is down.
    void linkChanged(int link, const QString &reason);
    // The broker acknowledged readings: the outbox's counts changed.
    void progressed();

private:
    static void onConnect(mosquitto *client, void *self, int rc);
    static void onDisconnect(mosquitto *client, void *self, int rc);
    static void onPublish(mosquitto *client, void *self, int mid);
    static void onLog(mosquitto *client, void *self, int level, const char *text);

    void tryConnect();
    // Sends from the outbox until the window is full.
    void fill();
    // After every call into the client: a failure it reported tears the
    // connection down; otherwise the socket is watched for writing when the
    // client has something to write.
    void afterCall(int rc);
    // By value: the reason is often m_failure, which closing clears.
    void fail(QString reason);
    void dropNotifiers();
    void closeClient();
    void acknowledgeDelivered();
    QString reasonFor(int rc, int error) const;

    MqttSettings m_settings;
    MqttOutbox &m_outbox;
    mosquitto *m_client = nullptr;
    QSocketNotifier *m_readable = nullptr;
    QSocketNotifier *m_writable = nullptr;
    QTimer *m_retry = nullptr;
    QTimer *m_misc = nullptr;
    QTimer *m_connectDeadline = nullptr;
    MqttBackoff m_backoff;
    bool m_connected = false;
    bool m_stopping = false;
    // A failure reported from inside a client callback, acted on when the
    // client's call has returned.
    QString m_failure;
    // The client library's last error message (a TLS failure's detail).
    QString m_lastError;
    // mid -> seq of the readings in flight, and their seqs.
    std::map<int, qint64> m_inflight;
    std::set<qint64> m_inflightSeqs;
    // Messages the client reported done before mosquitto_publish() returned
    // their mid (QoS 0 ones written at once).
    std::set<int> m_doneEarly;
    // The "online" message, which is no reading.
    int m_statusMid = -1;
    qint64 m_sentUpTo = 0;
    bool m_progressPending = false;
};
