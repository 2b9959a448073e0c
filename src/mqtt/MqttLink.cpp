#include "mqtt/MqttLink.h"

#include "mqtt/MqttOutbox.h"
#include "mqtt/MqttState.h"

#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <mosquitto.h>
#ifdef Q_OS_UNIX
#include <csignal>
#include <netdb.h>
#include <pthread.h>
#endif

namespace {
const QByteArray Online = QByteArrayLiteral("online");
const QByteArray Offline = QByteArrayLiteral("offline");
} // namespace

MqttLink::MqttLink(MqttSettings settings, MqttOutbox &outbox)
    : m_settings(std::move(settings)), m_outbox(outbox)
{
}

MqttLink::~MqttLink()
{
    // stop() has run on the link's thread; this only frees what is left.
    if (m_client)
        mosquitto_destroy(m_client);
}

void MqttLink::start()
{
#ifdef Q_OS_UNIX
    // A broker that goes away while a TLS record is being written would
    // otherwise end the whole program with SIGPIPE; the write fails instead.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
#endif
    m_retry = new QTimer(this);
    m_retry->setSingleShot(true);
    connect(m_retry, &QTimer::timeout, this, &MqttLink::tryConnect);
    m_misc = new QTimer(this);
    m_misc->setInterval(std::chrono::seconds(1));
    connect(m_misc, &QTimer::timeout, this, [this] {
        if (m_client)
            afterCall(mosquitto_loop_misc(m_client));
        m_outbox.sync();
        if (std::exchange(m_progressPending, false))
            emit progressed();
    });
    m_connectDeadline = new QTimer(this);
    m_connectDeadline->setSingleShot(true);
    m_connectDeadline->setInterval(ConnectTimeout);
    connect(m_connectDeadline, &QTimer::timeout, this, [this] {
        fail(QStringLiteral("no answer from %1 within %2 s")
                 .arg(m_settings.brokerText())
                 .arg(ConnectTimeout.count()));
    });
    tryConnect();
}

void MqttLink::readingsAppended()
{
    // Off the cycle's thread, the new readings go to the device at once,
    // whether or not the broker is there.
    m_outbox.sync();
    // (Sends them when connected.)
    if (m_connected)
        afterCall(MOSQ_ERR_SUCCESS);
}

void MqttLink::tryConnect()
{
    if (m_stopping)
        return;
    closeClient();
    m_failure.clear();
    m_lastError.clear();
    const QByteArray id = m_settings.clientId.toUtf8();
    m_client = mosquitto_new(id.isEmpty() ? nullptr : id.constData(), true, this);
    if (!m_client) {
        fail(QStringLiteral("the MQTT client cannot be made (%1)").arg(qt_error_string(errno)));
        return;
    }
    mosquitto_connect_callback_set(m_client, &MqttLink::onConnect);
    mosquitto_disconnect_callback_set(m_client, &MqttLink::onDisconnect);
    mosquitto_publish_callback_set(m_client, &MqttLink::onPublish);
    mosquitto_log_callback_set(m_client, &MqttLink::onLog);
    mosquitto_int_option(m_client, MOSQ_OPT_SEND_MAXIMUM, Window);

    const QByteArray statusTopic = m_settings.statusTopic().toUtf8();
    int rc = mosquitto_will_set(m_client, statusTopic.constData(), int(Offline.size()),
                                Offline.constData(), 1, true);
    if (rc == MOSQ_ERR_SUCCESS && !m_settings.username.isEmpty()) {
        const QByteArray user = m_settings.username.toUtf8();
        const QByteArray password = m_settings.password.toUtf8();
        rc = mosquitto_username_pw_set(m_client, user.constData(),
                                       password.isEmpty() ? nullptr : password.constData());
    }
    if (rc == MOSQ_ERR_SUCCESS && m_settings.tls) {
        if (!m_settings.caFile.isEmpty()) {
            const QByteArray ca = m_settings.caFile.toLocal8Bit();
            rc = mosquitto_tls_set(m_client, ca.constData(), nullptr, nullptr, nullptr, nullptr);
            if (rc != MOSQ_ERR_SUCCESS) {
                fail(QStringLiteral("the CA file %1 cannot be read").arg(m_settings.caFile));
                return;
            }
        } else {
            rc = mosquitto_int_option(m_client, MOSQ_OPT_TLS_USE_OS_CERTS, 1);
        }
        // The broker must prove it is the host named: its certificate is
        // checked against the CA and the host name, always.
        if (rc == MOSQ_ERR_SUCCESS)
            rc = mosquitto_tls_opts_set(m_client, 1, nullptr, nullptr);
        if (rc == MOSQ_ERR_SUCCESS)
            rc = mosquitto_tls_insecure_set(m_client, false);
    }
    if (rc != MOSQ_ERR_SUCCESS) {
        fail(reasonFor(rc, errno));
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

void MqttLink::onConnect(mosquitto *, void *self, int rc)
{
    auto *link = static_cast<MqttLink *>(self);
    if (rc != 0) {
        QString reason = QStringLiteral("%1 refused the login: %2")
                             .arg(link->m_settings.brokerText(),
                                  QString::fromUtf8(mosquitto_connack_string(rc)));
        if (rc == 4 || rc == 5)
            reason += QStringLiteral(" (check username and password)");
        if (link->m_failure.isEmpty())
            link->m_failure = reason;
        return;
    }
    link->m_connected = true;
    link->m_backoff.reset();
    link->m_connectDeadline->stop();
    const QByteArray statusTopic = link->m_settings.statusTopic().toUtf8();
    mosquitto_publish(link->m_client, &link->m_statusMid, statusTopic.constData(),
                      int(Online.size()), Online.constData(), 1, true);
    // Everything not acknowledged goes again, from the oldest.
    link->m_inflight.clear();
    link->m_inflightSeqs.clear();
    link->m_sentUpTo = link->m_outbox.acknowledged();
    emit link->linkChanged(int(MqttState::Link::Connected), QString());
    link->fill();
}

void MqttLink::onDisconnect(mosquitto *, void *self, int rc)
{
    auto *link = static_cast<MqttLink *>(self);
    if (!link->m_stopping && link->m_failure.isEmpty())
        link->m_failure = link->reasonFor(rc == 0 ? MOSQ_ERR_CONN_LOST : rc, errno);
}

void MqttLink::onPublish(mosquitto *, void *self, int mid)
{
    auto *link = static_cast<MqttLink *>(self);
    // (Once: message ids come round again.)
    if (mid == link->m_statusMid) {
        link->m_statusMid = -1;
        return;
    }
    const auto it = link->m_inflight.find(mid);
    if (it == link->m_inflight.end()) {
        link->m_doneEarly.insert(mid);
        return;
    }
    link->m_inflightSeqs.erase(it->second);
    link->m_inflight.erase(it);
    link->acknowledgeDelivered();
}

void MqttLink::onLog(mosquitto *, void *self, int level, const char *text)
{
    if (level & MOSQ_LOG_ERR) {
        QString message = QString::fromUtf8(text);
        // "OpenSSL Error[0]: error:0A000086:SSL routines::certificate verify failed"
        if (message.startsWith(QLatin1String("OpenSSL Error")))
            message = message.section(QLatin1Char(':'), -1).trimmed();
        static_cast<MqttLink *>(self)->m_lastError = message;
    }
}

void MqttLink::acknowledgeDelivered()
{
    // Up to the oldest reading still in flight, or all that was sent.
    const qint64 point = m_inflightSeqs.empty() ? m_sentUpTo : *m_inflightSeqs.begin() - 1;
    if (point <= m_outbox.acknowledged())
        return;
    m_outbox.acknowledge(point);
    m_progressPending = true;
    if (m_inflight.empty() && m_outbox.waiting() == 0) {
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
    const std::vector<MqttOutbox::Entry> entries = m_outbox.entriesAfter(m_sentUpTo, room);
    // What the broker gets is on the device first, so a power cut cannot take
    // back a reading that went out, nor give its number to another.
    if (!entries.empty())
        m_outbox.syncReadings();
    const QByteArray topic = m_settings.topic.toUtf8();
    for (const MqttOutbox::Entry &entry : entries) {
        int mid = 0;
        const int rc =
            mosquitto_publish(m_client, &mid, topic.constData(), int(entry.payload.size()),
                              entry.payload.constData(), m_settings.qos, false);
        if (rc != MOSQ_ERR_SUCCESS) {
            if (m_failure.isEmpty())
                m_failure = reasonFor(rc, errno);
            return;
        }
        m_sentUpTo = entry.seq;
        if (m_doneEarly.erase(mid) == 0) {
            m_inflight[mid] = entry.seq;
            m_inflightSeqs.insert(entry.seq);
        }
    }
    acknowledgeDelivered();
}

void MqttLink::afterCall(int rc)
{
    if (rc != MOSQ_ERR_SUCCESS && m_failure.isEmpty())
        m_failure = reasonFor(rc, errno);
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

void MqttLink::fail(QString reason)
{
    closeClient();
    if (m_stopping)
        return;
    emit linkChanged(int(MqttState::Link::Down), reason);
    m_retry->start(m_backoff.next());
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
    if (m_client) {
        mosquitto_destroy(m_client);
        m_client = nullptr;
    }
    m_connected = false;
    m_inflight.clear();
    m_inflightSeqs.clear();
    m_doneEarly.clear();
    m_statusMid = -1;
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
    m_outbox.sync();
    delete m_retry;
    m_retry = nullptr;
    delete m_misc;
    m_misc = nullptr;
    delete m_connectDeadline;
    m_connectDeadline = nullptr;
}

QString MqttLink::reasonFor(int rc, int error) const
{
    const QString broker = m_settings.brokerText();
    switch (rc) {
    case MOSQ_ERR_EAI:
#ifdef Q_OS_UNIX
        return QStringLiteral("the broker's host \"%1\" cannot be found (%2)")
            .arg(m_settings.host.trimmed(), QString::fromLocal8Bit(gai_strerror(error)));
#else
        return QStringLiteral("the broker's host \"%1\" cannot be found")
            .arg(m_settings.host.trimmed());
#endif
    case MOSQ_ERR_ERRNO:
        if (error == ECONNREFUSED)
            return QStringLiteral("%1 refused the connection: no broker listens there (the "
                                  "broker is not running, or the port is wrong)")
                .arg(broker);
        return QStringLiteral("%1: %2").arg(broker, qt_error_string(error));
    case MOSQ_ERR_TLS:
    case MOSQ_ERR_TLS_HANDSHAKE:
        return QStringLiteral("TLS with %1 failed: %2")
            .arg(broker, m_lastError.isEmpty() ? QStringLiteral("the handshake did not complete")
                                               : m_lastError);
    case MOSQ_ERR_CONN_LOST:
    case MOSQ_ERR_NO_CONN:
        if (m_connected)
            return QStringLiteral("the connection to %1 was lost").arg(broker);
        if (!m_lastError.isEmpty())
            return QStringLiteral("%1 closed the connection: %2").arg(broker, m_lastError);
        return QStringLiteral("%1 closed the connection before accepting it (a TLS port "
                              "without tls=true?)")
            .arg(broker);
    case MOSQ_ERR_KEEPALIVE:
        return QStringLiteral("%1 stopped answering").arg(broker);
    case MOSQ_ERR_PROTOCOL:
        return QStringLiteral("%1 does not answer as an MQTT broker (is it the broker's port?)")
            .arg(broker);
    default:
        return QStringLiteral("%1: %2").arg(broker, QString::fromUtf8(mosquitto_strerror(rc)));
    }
}
