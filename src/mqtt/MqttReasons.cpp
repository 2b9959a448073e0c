/*
 * Turns what the client library reports about a failed try to reach the broker into sentences for
 * the operator. The object keeps state across one try: reset() clears it at the start, noteLog()
 * is fed each library log line during the try and keeps the last error, the certificate check's
 * result and whether the host name check failed, and forCode() reads that state when a call fails
 * with a TLS code. The other builders only join the broker's "host:port" with the text of a code,
 * so they depend on no earlier call.
 */
#include "mqtt/MqttReasons.h"

#include "mqtt/MqttBackoff.h"

#include <mosquitto.h>
#include <mqtt_protocol.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>
#ifdef Q_OS_UNIX
#include <netdb.h>
#endif

namespace {
// Certificate failures that mean no trusted authority vouches for the
// broker's certificate.
bool untrusted(long verifyResult)
{
    // All of these say that no authority the client knows vouches for the certificate's chain, so
    // tlsReason() tells the operator which CAs were used (the CA file or the system's) instead of
    // saying the certificate was refused.
    switch (verifyResult) {
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_CERT_UNTRUSTED:
    case X509_V_ERR_CERT_SIGNATURE_FAILURE:
    case X509_V_ERR_CERT_REJECTED:
    case X509_V_ERR_CERT_CHAIN_TOO_LONG:
        return true;
    default:
        return false;
    }
}
} // namespace

// The check result starts as X509_V_OK, so tlsReason() falls back to the last error until
// noteLog() has seen a certificate failure.
MqttReasons::MqttReasons(MqttSettings settings)
    : m_settings(std::move(settings)), m_verifyResult(X509_V_OK)
{
}

// Every field noteLog() may set is cleared; without this a certificate failure from an earlier try
// would still shape the words for a later, different TLS failure.
void MqttReasons::reset()
{
    m_lastError.clear();
    m_verifyResult = X509_V_OK;
    m_hostNameFailed = false;
}

void MqttReasons::noteLog(mosquitto *client, int level, const char *text)
{
    // The level is a bit mask, so only lines with the error bit set change anything; every other
    // line returns at once.
    if (!(level & MOSQ_LOG_ERR))
        return;
    QString message = QString::fromUtf8(text);
    // The client library checks the certificate's host name itself, and
    // OpenSSL then only knows that the check failed.
    if (message.contains(QLatin1String("host name verification failed")))
        m_hostNameFailed = true;
    // "OpenSSL Error[0]: error:0A000086:SSL routines::certificate verify failed"
    if (message.startsWith(QLatin1String("OpenSSL Error"))) {
        // Keeps the text after the last colon and trims it: the sample line above becomes
        // "certificate verify failed".
        message = message.section(QLatin1Char(':'), -1).trimmed();
        // The verify result is read only when an OpenSSL error is logged, and only if the client
        // has an SSL object; otherwise the result from earlier in the try stays.
        if (const auto *ssl = static_cast<const SSL *>(mosquitto_ssl_get(client)))
            m_verifyResult = SSL_get_verify_result(ssl);
    }
    // Each error line overwrites the one before, so only the latest is kept.
    m_lastError = message;
}

QString MqttReasons::reasonText(int reasonCode)
{
    // Lower-cased so the text reads inside a sentence; the replace then restores "QoS", which
    // toLower() had made "qos".
    return QString::fromUtf8(mosquitto_reason_string(reasonCode))
        .toLower()
        .replace(QLatin1String("qos"), QLatin1String("QoS"));
}

QString MqttReasons::loginRefused(int rc, bool v5) const
{
    QString reason =
        QStringLiteral("%1 refused the login: %2")
            .arg(m_settings.brokerText(),
                 v5 ? reasonText(rc) : QString::fromUtf8(mosquitto_connack_string(rc)));
    // MQTT 5 reason codes and 3.1.1 return codes number things differently, so each version checks
    // its own two codes; both mean bad credentials or no permission, and get the hint.
    if (v5 ? rc == MQTT_RC_BAD_USERNAME_OR_PASSWORD || rc == MQTT_RC_NOT_AUTHORIZED
           : rc == CONNACK_REFUSED_BAD_USERNAME_PASSWORD || rc == CONNACK_REFUSED_NOT_AUTHORIZED)
        reason += QStringLiteral(" (check username and password)");
    return reason;
}

QString MqttReasons::notMqtt5() const
{
    return QStringLiteral("%1 does not speak MQTT 5").arg(m_settings.brokerText());
}

QString MqttReasons::noAnswer(std::chrono::seconds deadline) const
{
    return QStringLiteral("no answer from %1 within %2 s")
        .arg(m_settings.brokerText())
        .arg(deadline.count());
}

QString MqttReasons::noClient(int error) const
{
    return QStringLiteral("the MQTT client cannot be made (%1)").arg(qt_error_string(error));
}

QString MqttReasons::caFileUnreadable() const
{
    return QStringLiteral("the CA file %1 cannot be read").arg(m_settings.caFile);
}

// `error` is an errno for MOSQ_ERR_ERRNO and a getaddrinfo() result for MOSQ_ERR_EAI; the other
// cases use `connection` or what noteLog() collected.
QString MqttReasons::forCode(int rc, int error, const Connection &connection) const
{
    const QString broker = m_settings.brokerText();
    switch (rc) {
    // On Unix gai_strerror() turns `error` into words; elsewhere only the host is named.
    case MOSQ_ERR_EAI:
#ifdef Q_OS_UNIX
        return QStringLiteral("the broker's host \"%1\" cannot be found (%2)")
            .arg(m_settings.host.trimmed(), QString::fromLocal8Bit(gai_strerror(error)));
#else
        return QStringLiteral("the broker's host \"%1\" cannot be found")
            .arg(m_settings.host.trimmed());
#endif
    case MOSQ_ERR_ERRNO:
        // A refused connection gets its own sentence, since it means nothing listens on that host
        // and port.
        if (error == ECONNREFUSED)
            return QStringLiteral("%1 refused the connection: no broker listens there (the "
                                  "broker is not running, or the port is wrong)")
                .arg(broker);
        return QStringLiteral("%1: %2").arg(broker, qt_error_string(error));
    // Both TLS codes are explained from what noteLog() gathered during this try.
    case MOSQ_ERR_TLS:
    case MOSQ_ERR_TLS_HANDSHAKE:
        return QStringLiteral("TLS with %1 failed: %2").arg(broker, tlsReason());
    case MOSQ_ERR_CONN_LOST:
    case MOSQ_ERR_NO_CONN:
        // The checks run from most to least specific. Connected and lasting 5 s, with
        // MqttBackoff::Stable longer than that, gives "lost 5 s after it was made"; connected
        // longer gives plain "was lost"; never connected uses the library's last error, or else
        // the TLS port hint.
        if (connection.connected && !connection.answered)
            return QStringLiteral("the broker closed the connection right after accepting it "
                                  "(another client with the same client_id? a broker that "
                                  "closes new connections?)");
        // A broker ends the older of two connections with one client_id
        // (without saying so in 3.1.1, nor in MQTT 5 from Mosquitto 2.0).
        if (connection.connected && connection.lasted < MqttBackoff::Stable)
            return QStringLiteral("the connection to %1 was lost %2 s after it was made "
                                  "(another client with the same client_id?)")
                .arg(broker)
                .arg(connection.lasted.count());
        if (connection.connected)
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
        // Any other code gets the library's own text for it after the broker's address.
        return QStringLiteral("%1: %2").arg(broker, QString::fromUtf8(mosquitto_strerror(rc)));
    }
}

// The host name failure comes first, whether the client library or OpenSSL reported it. Other
// check failures are split by untrusted() and by whether a CA file is set; with none left, the
// library's last error or a fixed sentence is used.
QString MqttReasons::tlsReason() const
{
    if (m_hostNameFailed || m_verifyResult == X509_V_ERR_HOSTNAME_MISMATCH)
        return QStringLiteral("the broker's certificate is not for host %1 (name mismatch)")
            .arg(m_settings.host.trimmed());
    if (m_verifyResult != X509_V_OK) {
        const QString detail = QString::fromUtf8(X509_verify_cert_error_string(m_verifyResult));
        if (!untrusted(m_verifyResult))
            return QStringLiteral("the broker's certificate was refused (%1)").arg(detail);
        if (m_settings.caFile.isEmpty())
            return QStringLiteral("the broker's certificate is not trusted by the system's CAs "
                                  "(%1)")
                .arg(detail);
        return QStringLiteral("the broker's certificate is not trusted by the CA file %1 (%2)")
            .arg(m_settings.caFile, detail);
    }
    return m_lastError.isEmpty() ? QStringLiteral("the handshake did not complete") : m_lastError;
}
