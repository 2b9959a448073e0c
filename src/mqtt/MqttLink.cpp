#include "mqtt/MqttLink.h"

#include "mqtt/MqttClientSetup.h"
#include "mqtt/MqttOutbox.h"
#include "mqtt/MqttState.h"

#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <mosquitto.h>
#include <mqtt_protocol.h>

namespace {
const QByteArray Online = QByteArrayLiteral("online");
const QByteArray Offline = QByteArrayLiteral("offline");
// MQTT 5 reason codes from here up are failures.
constexpr int FirstFailure = 0x80;
} // namespace

MqttLink::MqttLink(MqttSettings settings, MqttOutbox &outbox, double timeScale)
    : m_settings(std::move(settings)), m_reasons(m_settings), m_timeScale(timeScale),
      m_protocol(MQTT_PROTOCOL_V5)
{
    Stream stream;
    stream.outbox = &outbox;
    stream.topic = m_settings.topic.toUtf8();
    m_streams.push_back(std::move(stream));
}

MqttLink::MqttLink(MqttSettings settings, MqttOutbox &outbox, MqttOutbox &events, double timeScale)
    : MqttLink(std::move(settings), outbox, timeScale)
{
    Stream stream;
    stream.outbox = &events;
    stream.topic = m_settings.alarmEventsTopic().toUtf8();
    stream.pausable = true;
    m_streams.insert(m_streams.begin(), std::move(stream));
}

MqttLink::~MqttLink()
{
    // stop() has run on the link's thread; this only frees what is left.
    if (m_client)
        mosquitto_destroy(m_client);
}

void MqttLink::start()
{
    MqttClientSetup::ignoreBrokenPipeOnThisThread();
    m_retry = new QTimer(this);
    m_retry->setSingleShot(true);
    connect(m_retry, &QTimer::timeout, this, &MqttLink::tryConnect);
    m_misc = new QTimer(this);
    m_misc->setInterval(std::chrono::seconds(1));
    connect(m_misc, &QTimer::timeout, this, [this] {
        if (m_client)
            afterCall(mosquitto_loop_misc(m_client));
        syncOutboxes();
        if (std::exchange(m_progressPending, false))
            emit progressed();
    });
    m_connectDeadline = new QTimer(this);
    m_connectDeadline->setSingleShot(true);
    m_connectDeadline->setInterval(ConnectTimeout);
    connect(m_connectDeadline, &QTimer::timeout, this,
            [this] { fail(m_reasons.noAnswer(ConnectTimeout)); });
    m_pace = new QTimer(this);
    m_pace->setSingleShot(true);
    m_pace->setTimerType(Qt::PreciseTimer);
    connect(m_pace, &QTimer::timeout, this, [this] {
        if (m_connected)
            afterCall(MOSQ_ERR_SUCCESS);
    });
    m_resume = new QTimer(this);
    m_resume->setSingleShot(true);
    connect(m_resume, &QTimer::timeout, this, &MqttLink::resumePaused);
    tryConnect();
}

void MqttLink::appended()
{
    // Off the cycle's thread, the new messages go to the device at once,
    // whether or not the broker is there.
    syncOutboxes();
    // (Sends them when connected.)
    if (m_connected)
        afterCall(MOSQ_ERR_SUCCESS);
}

void MqttLink::syncOutboxes()
{
    for (const Stream &stream : m_streams)
        stream.outbox->sync();
}

void MqttLink::setAlarms(const QByteArray &json)
{
    m_alarms = json;
    m_alarmsGiven = true;
    if (m_connected && m_client) {
        sendAlarms();
        afterCall(MOSQ_ERR_SUCCESS);
    }
}

void MqttLink::sendAlarms()
{
    if (!m_alarmsGiven)
        return;
    // QoS 1, as the status: the broker's PUBACK says whether it took it.
    const QByteArray topic = m_settings.alarmsTopic().toUtf8();
    int mid = 0;
    const int rc = mosquitto_publish(m_client, &mid, topic.constData(), int(m_alarms.size()),
                                     m_alarms.constData(), 1, true);
    if (rc != MOSQ_ERR_SUCCESS) {
        noteFailure(rc, errno);
        return;
    }
    m_alarmsMids.insert(mid);
}

void MqttLink::tellRefusals()
{
    QStringList refused;
    for (const QString *one : {&m_statusRefused, &m_alarmsRefused}) {
        if (!one->isEmpty())
            refused << *one;
    }
    emit linkChanged(int(MqttState::Link::Connected), refused.join(QStringLiteral("; ")));
}

void MqttLink::tryConnect()
{
    if (m_stopping)
        return;
    closeClient();
    m_failure.clear();
    m_fallBack = false;
    m_reasons.reset();
    const QByteArray id = m_settings.clientId.toUtf8();
    m_client = mosquitto_new(id.isEmpty() ? nullptr : id.constData(), true, this);
    if (!m_client) {
        fail(m_reasons.noClient(errno));
        return;
    }
    mosquitto_connect_v5_callback_set(m_client, &MqttLink::onConnect);
    mosquitto_disconnect_v5_callback_set(m_client, &MqttLink::onDisconnect);
    mosquitto_publish_v5_callback_set(m_client, &MqttLink::onPublish);
    mosquitto_log_callback_set(m_client, &MqttLink::onLog);
    mosquitto_int_option(m_client, MOSQ_OPT_PROTOCOL_VERSION, m_protocol);
    mosquitto_int_option(m_client, MOSQ_OPT_SEND_MAXIMUM, Window);

    const QByteArray statusTopic = m_settings.statusTopic().toUtf8();
    int rc = mosquitto_will_set(m_client, statusTopic.constData(), int(Offline.size()),
                                Offline.constData(), 1, true);
    if (rc != MOSQ_ERR_SUCCESS) {
        fail(reasonFor(rc, errno));
        return;
    }
    const QString setupFailure = MqttClientSetup::apply(m_client, m_settings, m_reasons);
    if (!setupFailure.isEmpty()) {
        fail(setupFailure);
        return;
    }

    // Only the name lookup waits here (on this thread); the connection
    // itself goes on from the event loop.
    const QByteArray host = m_settings.host.trimmed().toUtf8();
    rc = mosquitto_connect_async(m_client, host.constData(), m_settings.port, KeepAliveSeconds);
    const int error = errno;
    if (rc != MOSQ_ERR_SUCCESS) {
        fail(reasonFor(rc, error));
        return;
    }
    const int socket = mosquitto_socket(m_client);
    if (socket < 0) {
        fail(reasonFor(MOSQ_ERR_NO_CONN, 0));
        return;
    }
    m_readable = new QSocketNotifier(socket, QSocketNotifier::Read, this);
    connect(m_readable, &QSocketNotifier::activated, this, [this] {
        if (m_client)
            afterCall(mosquitto_loop_read(m_client, 1));
    });
    m_writable = new QSocketNotifier(socket, QSocketNotifier::Write, this);
    connect(m_writable, &QSocketNotifier::activated, this, [this] {
        if (m_client)
            afterCall(mosquitto_loop_write(m_client, 1));
    });
    m_connectDeadline->start();
    m_misc->start();
    afterCall(MOSQ_ERR_SUCCESS);
}

void MqttLink::onConnect(mosquitto *, void *self, int rc, int, const mosquitto_property *)
{
    auto *link = static_cast<MqttLink *>(self);
    const bool v5 = link->m_protocol == MQTT_PROTOCOL_V5;
    if (v5 && rc == MQTT_RC_UNSUPPORTED_PROTOCOL_VERSION) {
        // (Also a 3.1.1 broker's "unacceptable protocol version".)
        link->m_protocolSettled = true;
        link->m_fallBack = true;
        if (link->m_failure.isEmpty())
            link->m_failure = link->m_reasons.notMqtt5();
        return;
    }
    // The broker answered in this protocol: it is the one for the next tries.
    link->m_protocolSettled = true;
    if (rc != 0) {
        const QString reason = link->m_reasons.loginRefused(rc, v5);
        if (link->m_failure.isEmpty())
            link->m_failure = reason;
        return;
    }
    link->m_connected = true;
    link->m_connectedAt = std::chrono::steady_clock::now();
    link->m_answered = false;
    link->m_connectDeadline->stop();
    const QByteArray statusTopic = link->m_settings.statusTopic().toUtf8();
    mosquitto_publish(link->m_client, &link->m_statusMid, statusTopic.constData(),
                      int(Online.size()), Online.constData(), 1, true);
    // The broker may have lost the list (restarted without its saved
    // messages), or have an older one: the newest goes on every connection.
    link->m_statusRefused.clear();
    link->m_alarmsRefused.clear();
    link->sendAlarms();
    // Everything not acknowledged goes again, from the oldest. A stream
    // refused, or in flight when the last connection ended, waits first: the
    // new connection is the readings' before it is tried again.
    link->m_inflight.clear();
    for (Stream &stream : link->m_streams) {
        stream.inflightSeqs.clear();
        stream.sentUpTo = stream.outbox->acknowledged();
        stream.resumeDue = false;
        stream.refusedSeq = 0;
        stream.probing = false;
        stream.paused = stream.suspect || !stream.refusal.isEmpty();
        if (stream.paused)
            link->m_resume->start(link->scaled(stream.backoff.next()));
    }
    // A full bucket: what a tenth of a second allows goes at once.
    link->m_tokens = std::max(1, link->m_settings.maxRate / 10);
    link->m_tokensAt = link->m_connectedAt;
    emit link->linkChanged(int(MqttState::Link::Connected), QString());
    link->fill();
}

void MqttLink::onDisconnect(mosquitto *, void *self, int rc, const mosquitto_property *)
{
    auto *link = static_cast<MqttLink *>(self);
    if (link->m_stopping)
        return;
    // An MQTT 5 broker's DISCONNECT says why (its codes are 0x80 and up; the
    // client's own failures are below).
    if (rc >= FirstFailure) {
        if (link->m_failure.isEmpty())
            link->m_failure =
                QStringLiteral("the broker closed the connection: %1")
                    .arg(rc == MQTT_RC_SESSION_TAKEN_OVER
                             ? QStringLiteral("another client connected with the same client_id")
                             : MqttReasons::reasonText(rc));
        return;
    }
    link->noteFailure(rc == 0 ? MOSQ_ERR_CONN_LOST : rc, errno);
}

void MqttLink::onPublish(mosquitto *, void *self, int mid, int reasonCode,
                         const mosquitto_property *)
{
    auto *link = static_cast<MqttLink *>(self);
    link->m_answered = true;
    const bool refused = reasonCode >= FirstFailure;
    // (Once: message ids come round again.)
    if (mid == link->m_statusMid) {
        link->m_statusMid = -1;
        // The status is no reading: the readings go on, and the refusal is
        // only told.
        if (refused) {
            link->m_statusRefused =
                QStringLiteral("\"online\" refused by the broker: %1, topic %2")
                    .arg(MqttReasons::reasonText(reasonCode), link->m_settings.statusTopic());
            link->tellRefusals();
        }
        return;
    }
    if (link->m_alarmsMids.erase(mid) > 0) {
        // Nor is the list: told, and taken back once a newer one is taken.
        const QString before = link->m_alarmsRefused;
        link->m_alarmsRefused =
            refused ? QStringLiteral("the list of alarms refused by the broker: %1, topic %2")
                          .arg(MqttReasons::reasonText(reasonCode), link->m_settings.alarmsTopic())
                    : QString();
        if (link->m_alarmsRefused != before)
            link->tellRefusals();
        return;
    }
    const auto it = link->m_inflight.find(mid);
    if (it == link->m_inflight.end()) {
        link->m_doneEarly.insert(mid);
        return;
    }
    Stream &stream = link->m_streams[it->second.stream];
    const qint64 seq = it->second.seq;
    if (refused && !stream.pausable) {
        // Not delivered: it stays in flight, so nothing after it is
        // acknowledged, and goes again on the next connection.
        if (link->m_failure.isEmpty())
            link->m_failure =
                QStringLiteral("refused by the broker: %1, topic %2")
                    .arg(MqttReasons::reasonText(reasonCode), QString::fromUtf8(stream.topic));
        return;
    }
    // Answered, so out of the window; a refused one is not delivered.
    stream.inflightSeqs.erase(seq);
    link->m_inflight.erase(it);
    if (refused)
        link->pause(stream, seq, reasonCode);
    else if (stream.refusedSeq == 0 && !stream.paused)
        link->taken(stream);
    if (stream.resumeDue && stream.inflightSeqs.empty())
        link->resume(stream);
    link->acknowledgeDelivered();
}

void MqttLink::pause(Stream &stream, qint64 seq, int reasonCode)
{
    stream.refusedSeq = stream.refusedSeq == 0 ? seq : std::min(stream.refusedSeq, seq);
    if (!stream.paused) {
        stream.paused = true;
        stream.probing = false;
        m_resume->start(scaled(stream.backoff.next()));
    }
    const QString refusal =
        QStringLiteral("alarm events refused by the broker: %1, topic %2")
            .arg(MqttReasons::reasonText(reasonCode), QString::fromUtf8(stream.topic));
    if (refusal != stream.refusal) {
        stream.refusal = refusal;
        emit eventsRefused(refusal);
    }
}

void MqttLink::resumePaused()
{
    if (!m_connected)
        return;
    for (Stream &stream : m_streams) {
        if (!stream.paused)
            continue;
        // Its messages sent before it paused come back first: resending
        // meanwhile would have one seq in flight twice.
        if (stream.inflightSeqs.empty())
            resume(stream);
        else
            stream.resumeDue = true;
    }
    afterCall(MOSQ_ERR_SUCCESS);
}

void MqttLink::resume(Stream &stream)
{
    // Everything before the refused message was taken (nothing is in
    // flight, and a refusal there would be the oldest): it goes again from
    // the refused one.
    stream.sentUpTo = std::max(stream.refusedSeq - 1, stream.outbox->acknowledged());
    stream.paused = false;
    stream.resumeDue = false;
    stream.refusedSeq = 0;
    stream.probing = true;
}

void MqttLink::taken(Stream &stream)
{
    stream.probing = false;
    stream.suspect = false;
    stream.backoff.reset();
    if (!stream.refusal.isEmpty()) {
        stream.refusal.clear();
        emit eventsRefused(QString());
    }
}

void MqttLink::onLog(mosquitto *client, void *self, int level, const char *text)
{
    static_cast<MqttLink *>(self)->m_reasons.noteLog(client, level, text);
}

void MqttLink::acknowledgeDelivered()
{
    bool moved = false;
    for (Stream &stream : m_streams) {
        // Up to its oldest message still in flight or refused, or all that
        // was sent.
        qint64 point =
            stream.inflightSeqs.empty() ? stream.sentUpTo : *stream.inflightSeqs.begin() - 1;
        if (stream.refusedSeq > 0)
            point = std::min(point, stream.refusedSeq - 1);
        if (point <= stream.outbox->acknowledged())
            continue;
        stream.outbox->acknowledge(point);
        moved = true;
    }
    if (!moved)
        return;
    m_progressPending = true;
    const bool allDone = std::all_of(m_streams.begin(), m_streams.end(),
                                     [](const Stream &s) { return s.outbox->waiting() == 0; });
    if (m_inflight.empty() && allDone) {
        m_progressPending = false;
        emit progressed();
    }
}

void MqttLink::fill()
{
    if (!m_connected || !m_client)
        return;
    const int room = Window - int(m_inflight.size());
    if (room <= 0)
        return;
    const int allowed = paceAllows(room);
    // The window and the pace are shared: each stream in turn takes what is
    // left of them, the alarm events first. One more than the pace allows
    // tells whether the pace holds any back. A paused stream takes nothing,
    // and one tried again after a refusal one message at most.
    int left = allowed;
    bool heldBack = false;
    std::vector<std::vector<MqttOutbox::Entry>> batches(m_streams.size());
    for (size_t s = 0; s < m_streams.size() && !heldBack; ++s) {
        int wanted = std::min(room - (allowed - left), left + 1);
        if (wanted <= 0)
            break;
        const Stream &stream = m_streams[s];
        if (stream.paused || (stream.probing && !stream.inflightSeqs.empty()))
            continue;
        if (stream.probing)
            wanted = 1;
        std::vector<MqttOutbox::Entry> &entries = batches[s];
        entries = m_streams[s].outbox->entriesAfter(m_streams[s].sentUpTo, wanted);
        if (int(entries.size()) > left) {
            entries.resize(size_t(left));
            heldBack = true;
        }
        left -= int(entries.size());
    }
    if (heldBack && !m_pace->isActive()) {
        const double missing = 1.0 - (m_tokens - double(allowed));
        const auto untilNext = std::chrono::milliseconds(
            qint64(std::ceil(missing * 1000.0 / double(m_settings.maxRate))));
        m_pace->start(std::max(untilNext, ShortestPause));
    }
    if (m_settings.maxRate > 0)
        m_tokens -= double(allowed - left);
    for (size_t s = 0; s < m_streams.size(); ++s) {
        Stream &stream = m_streams[s];
        const std::vector<MqttOutbox::Entry> &entries = batches[s];
        // What the broker gets is on the device first, so a power cut cannot
        // take back a message that went out, nor give its number to another.
        if (!entries.empty())
            stream.outbox->syncReadings();
        for (const MqttOutbox::Entry &entry : entries) {
            int mid = 0;
            const int rc = mosquitto_publish(m_client, &mid, stream.topic.constData(),
                                             int(entry.payload.size()), entry.payload.constData(),
                                             m_settings.qos, false);
            if (rc != MOSQ_ERR_SUCCESS) {
                noteFailure(rc, errno);
                return;
            }
            stream.sentUpTo = entry.seq;
            if (m_doneEarly.erase(mid) == 0) {
                m_inflight[mid] = {s, entry.seq};
                stream.inflightSeqs.insert(entry.seq);
            }
        }
    }
    acknowledgeDelivered();
}

int MqttLink::paceAllows(int wanted)
{
    if (m_settings.maxRate <= 0)
        return wanted;
    // A token bucket: maxRate tokens a second, up to a tenth of a second's
    // worth saved; each reading sent takes one.
    const auto now = std::chrono::steady_clock::now();
    const double capacity = std::max(1, m_settings.maxRate / 10);
    m_tokens =
        std::min(capacity, m_tokens + std::chrono::duration<double>(now - m_tokensAt).count() *
                                          double(m_settings.maxRate));
    m_tokensAt = now;
    return std::min(wanted, int(m_tokens));
}

std::chrono::seconds MqttLink::connectedFor() const
{
    if (!m_connected)
        return std::chrono::seconds::zero();
    return std::chrono::seconds(qint64(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - m_connectedAt).count() /
        m_timeScale));
}

std::chrono::milliseconds MqttLink::scaled(std::chrono::seconds wait) const
{
    return std::chrono::milliseconds(
        std::llround(double(std::chrono::milliseconds(wait).count()) * m_timeScale));
}

void MqttLink::afterCall(int rc)
{
    if (rc != MOSQ_ERR_SUCCESS)
        noteFailure(rc, errno);
    if (!m_failure.isEmpty()) {
        fail(m_failure);
        return;
    }
    // Acknowledgements make room in the window.
    fill();
    if (!m_failure.isEmpty()) {
        fail(m_failure);
        return;
    }
    if (m_writable)
        m_writable->setEnabled(m_client && mosquitto_want_write(m_client));
}

void MqttLink::noteFailure(int rc, int error)
{
    if (!m_failure.isEmpty())
        return;
    // A broker that has closed the connection may be noticed first by a
    // write to it.
    if (m_connected && rc == MOSQ_ERR_ERRNO && (error == EPIPE || error == ECONNRESET))
        rc = MOSQ_ERR_CONN_LOST;
    m_failure = reasonFor(rc, error);
    // A broker that speaks only 3.1.1 may close the connection on an MQTT 5
    // CONNECT, or answer it in a way the client cannot read. Until a broker
    // has answered, such an end is taken for that.
    if (!m_connected && !m_protocolSettled && m_protocol == MQTT_PROTOCOL_V5 &&
        (rc == MOSQ_ERR_CONN_LOST || rc == MOSQ_ERR_NO_CONN || rc == MOSQ_ERR_PROTOCOL ||
         rc == MOSQ_ERR_MALFORMED_PACKET))
        m_fallBack = true;
}

void MqttLink::fail(QString reason)
{
    const std::chrono::seconds lasted = connectedFor();
    for (Stream &stream : m_streams) {
        if (stream.pausable && m_connected && !stream.inflightSeqs.empty())
            stream.suspect = true;
    }
    const bool fallBack = std::exchange(m_fallBack, false);
    closeClient();
    if (m_stopping)
        return;
    if (fallBack) {
        // Not down yet: the same try, in 3.1.1.
        m_protocol = MQTT_PROTOCOL_V311;
        m_retry->start(0);
        return;
    }
    // 3.1.1 was only a guess and did no better: 5 again next time.
    if (!m_protocolSettled)
        m_protocol = MQTT_PROTOCOL_V5;
    emit linkChanged(int(MqttState::Link::Down), reason);
    m_retry->start(scaled(m_backoff.next(lasted)));
}

void MqttLink::dropNotifiers()
{
    // Off before the client closes their socket; deleted later, as this may
    // run inside one of them.
    for (QSocketNotifier **notifier : {&m_readable, &m_writable}) {
        if (*notifier) {
            (*notifier)->setEnabled(false);
            (*notifier)->deleteLater();
            *notifier = nullptr;
        }
    }
}

void MqttLink::closeClient()
{
    dropNotifiers();
    if (m_misc)
        m_misc->stop();
    if (m_connectDeadline)
        m_connectDeadline->stop();
    if (m_pace)
        m_pace->stop();
    if (m_resume)
        m_resume->stop();
    if (m_client) {
        mosquitto_destroy(m_client);
        m_client = nullptr;
    }
    m_connected = false;
    m_inflight.clear();
    for (Stream &stream : m_streams)
        stream.inflightSeqs.clear();
    m_doneEarly.clear();
    m_statusMid = -1;
    m_alarmsMids.clear();
    m_failure.clear();
}

void MqttLink::stop()
{
    m_stopping = true;
    if (m_retry)
        m_retry->stop();
    if (m_client && m_connected) {
        dropNotifiers();
        // A closing that the broker is told of: no last will, so "offline"
        // is said here, and both go out before the socket closes.
        const QByteArray statusTopic = m_settings.statusTopic().toUtf8();
        mosquitto_publish(m_client, nullptr, statusTopic.constData(), int(Offline.size()),
                          Offline.constData(), 1, true);
        mosquitto_disconnect(m_client);
        for (int i = 0; i < 10 && mosquitto_want_write(m_client); ++i) {
            if (mosquitto_loop(m_client, 100, 1) != MOSQ_ERR_SUCCESS)
                break;
        }
    }
    closeClient();
    syncOutboxes();
    delete m_retry;
    m_retry = nullptr;
    delete m_misc;
    m_misc = nullptr;
    delete m_connectDeadline;
    m_connectDeadline = nullptr;
    delete m_pace;
    m_pace = nullptr;
    delete m_resume;
    m_resume = nullptr;
}

QString MqttLink::reasonFor(int rc, int error) const
{
    return m_reasons.forCode(rc, error, {m_connected, m_answered, connectedFor()});
}
