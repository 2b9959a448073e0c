#pragma once

#include "mqtt/MqttBackoff.h"
#include "mqtt/MqttReasons.h"
#include "mqtt/MqttSettings.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <chrono>
#include <map>
#include <set>
#include <vector>

class MqttOutbox;
class QSocketNotifier;
class QTimer;
struct mosquitto;
struct mqtt5__property;
typedef struct mqtt5__property mosquitto_property;

// The connection to the broker, run on a thread of its own so that a broker
// that is slow, away or not even found never costs the measuring cycle any
// time. It owns the client library's client and drives it from this
// thread's event loop (the socket's notifiers and a one-second timer), sends
// the outbox in order, lets a reading leave the outbox only once the broker
// has it (its PUBACK, with QoS 1), and tries again after a failure, waiting
// as MqttBackoff says. Each try starts a new client, so a reading never goes
// out twice from the client's own queue; after a failure the readings not
// acknowledged go again from the outbox.
//
// It speaks MQTT 5 first, so that a broker can say why it refuses a reading
// or ends the connection, and 3.1.1 to a broker that refuses 5 (it says so,
// or closes the connection before accepting it); what worked is kept for
// the next tries. A reading the broker refuses (a PUBACK with a failure
// code, such as a topic its rules deny) is not delivered: it stays in the
// outbox, the connection is closed with the refusal as the reason, and the
// next connection sends it again.
//
// At most settings.maxRate readings a second leave (0: no limit), besides
// the Window in flight, so that a backlog after an outage does not outrun
// what the broker may queue for a slow subscriber.
//
// The broker holds "online" at topic/status while the link is up, and
// "offline" after it: said on closing, and left as the client's last will
// for the broker to say when the link breaks.
//
// With an outbox of alarm events besides, it sends those the same way to
// topic/alarms/events: in order, each once acknowledged leaving its outbox,
// in the same window and pace as the readings. An alarm change goes ahead of
// readings that wait, so that a backlog after an outage does not hold it
// back; each of the two stays in its own order. The newest list of alarms is
// not queued: it is retained at topic/alarms, sent when given and again on
// each connection, so that a broker that forgot it has it again.
//
// The readings are what the logger is for, so an alarm event the broker
// refuses (rules written before the logger sent any) never holds them back:
// it stays in its outbox, the connection stays up, and only the events
// pause. They are tried again, the oldest alone until the broker takes it,
// after a wait that grows as the backoff's (1 s, 2 s, ... a minute); taken,
// the rest follow in order. A broker may also close the connection on a
// message it refuses, before its answer arrives: so a connection that ends
// while alarm events were in flight makes them wait the same way on the next
// one, which is the readings' first, and refused ones are not tried at once
// on a new connection either.
class MqttLink : public QObject
{
    Q_OBJECT
public:
    // Readings and alarm events in flight at once, together.
    static constexpr int Window = 20;
    static constexpr std::chrono::seconds ConnectTimeout{10};
    static constexpr int KeepAliveSeconds = 30;

    // Readings a second go out in bursts of at most a tenth of maxRate, and
    // a paced link waits at least this long before sending more.
    static constexpr std::chrono::milliseconds ShortestPause{10};

    // `timeScale` multiplies the backoff's waits and divides the time a
    // connection lasted (tests run a minute in a few seconds).
    MqttLink(MqttSettings settings, MqttOutbox &outbox, double timeScale = 1.0);
    // Also sends the alarm events of `events`.
    MqttLink(MqttSettings settings, MqttOutbox &outbox, MqttOutbox &events, double timeScale = 1.0);
    ~MqttLink() override;

    // These run on the link's thread (setAlarms also before it starts).
    // The first try, at once.
    void start();
    // New readings or alarm events are in their outbox.
    void appended();
    // The list of alarms now, the JSON to retain at topic/alarms.
    void setAlarms(const QByteArray &json);
    // Says "offline", closes the connection, has the outboxes on the device.
    void stop();

signals:
    // `link` is an MqttState::Link; `reason` says why it is down. Connected
    // with a reason: the broker refused the "online" status or the list of
    // alarms (no reading; the readings go on).
    void linkChanged(int link, const QString &reason);
    // The broker acknowledged readings or alarm events: the outboxes' counts
    // changed.
    void progressed();
    // The broker refused an alarm event, in these words; empty once it takes
    // one again.
    void eventsRefused(const QString &reason);

private:
    static void onConnect(mosquitto *client, void *self, int rc, int flags,
                          const mosquitto_property *properties);
    static void onDisconnect(mosquitto *client, void *self, int rc,
                             const mosquitto_property *properties);
    static void onPublish(mosquitto *client, void *self, int mid, int reasonCode,
                          const mosquitto_property *properties);
    static void onLog(mosquitto *client, void *self, int level, const char *text);

    // One outbox and where it goes.
    struct Stream
    {
        MqttOutbox *outbox = nullptr;
        QByteArray topic;
        // Seqs of its messages in flight.
        std::set<qint64> inflightSeqs;
        qint64 sentUpTo = 0;
        // A refusal pauses this stream alone (the alarm events), rather than
        // closing the connection (the readings).
        bool pausable = false;
        // Nothing more of it goes until it resumes.
        bool paused = false;
        // Resumes once its messages still in flight are answered.
        bool resumeDue = false;
        // The oldest message refused since it last resumed (0: none); none
        // from there on leaves the outbox.
        qint64 refusedSeq = 0;
        // After a refusal, one message at a time until the broker takes one.
        bool probing = false;
        // A connection ended while messages of it were in flight: perhaps the
        // broker closed it on one of them.
        bool suspect = false;
        // The waits before it is tried again.
        MqttBackoff backoff;
        // The refusal said, until the broker takes one of its messages.
        QString refusal;
    };
    struct InFlight
    {
        size_t stream = 0;
        qint64 seq = 0;
    };

    void tryConnect();
    void sendAlarms();
    // What the broker refused of the status and of the list, said with the
    // link up.
    void tellRefusals();
    // Sends from the outbox until the window is full.
    void fill();
    // After every call into the client: a failure it reported tears the
    // connection down; otherwise the socket is watched for writing when the
    // client has something to write.
    void afterCall(int rc);
    // Keeps the first failure of a try as its reason.
    void noteFailure(int rc, int error);
    // By value: the reason is often m_failure, which closing clears.
    void fail(QString reason);
    // Readings the pace lets go now, at most `wanted`.
    int paceAllows(int wanted);
    // How long the connection has been up, in the backoff's time.
    std::chrono::seconds connectedFor() const;
    std::chrono::milliseconds scaled(std::chrono::seconds wait) const;
    void dropNotifiers();
    void closeClient();
    void acknowledgeDelivered();
    // The broker refused message `seq` of a pausable stream.
    void pause(Stream &stream, qint64 seq, int reasonCode);
    // Its wait is over: the paused streams go on, each once nothing of it is
    // in flight.
    void resumePaused();
    void resume(Stream &stream);
    // The broker took a message of a stream not refused since it resumed.
    void taken(Stream &stream);
    void syncOutboxes();
    QString reasonFor(int rc, int error) const;

    MqttSettings m_settings;
    // In the order they are sent: the alarm events (when there are), then
    // the readings.
    std::vector<Stream> m_streams;
    // The words for a failure, and what the client library said in this try.
    MqttReasons m_reasons;
    mosquitto *m_client = nullptr;
    QSocketNotifier *m_readable = nullptr;
    QSocketNotifier *m_writable = nullptr;
    QTimer *m_retry = nullptr;
    QTimer *m_misc = nullptr;
    QTimer *m_connectDeadline = nullptr;
    QTimer *m_pace = nullptr;
    // Ends the paused streams' wait.
    QTimer *m_resume = nullptr;
    MqttBackoff m_backoff;
    const double m_timeScale;
    bool m_connected = false;
    std::chrono::steady_clock::time_point m_connectedAt;
    // The broker answered something after accepting the connection.
    bool m_answered = false;
    // MQTT_PROTOCOL_V5 or MQTT_PROTOCOL_V311, for the next try; settled once
    // a broker has answered a CONNECT in it (or refused 5 outright).
    int m_protocol;
    bool m_protocolSettled = false;
    // The try ends because the broker refused MQTT 5: 3.1.1 at once.
    bool m_fallBack = false;
    bool m_stopping = false;
    // A failure reported from inside a client callback, acted on when the
    // client's call has returned.
    QString m_failure;
    // mid -> stream and seq of the messages in flight.
    std::map<int, InFlight> m_inflight;
    // Messages the client reported done before mosquitto_publish() returned
    // their mid (QoS 0 ones written at once).
    std::set<int> m_doneEarly;
    // The "online" message, which is no reading.
    int m_statusMid = -1;
    // The list of alarms to retain (none given yet: nothing is sent), and
    // the mids of its sendings not acknowledged yet.
    QByteArray m_alarms;
    bool m_alarmsGiven = false;
    std::set<int> m_alarmsMids;
    QString m_statusRefused;
    QString m_alarmsRefused;
    // The pace's token bucket: readings that may go now, as of m_tokensAt.
    double m_tokens = 0;
    std::chrono::steady_clock::time_point m_tokensAt;
    bool m_progressPending = false;
};
