/*
 * Gives a libmosquitto client its login and TLS settings, stopping at the first call that fails.
 * It returns an empty string on success, otherwise the text from MqttReasons. A second function
 * keeps SIGPIPE from killing the process on the calling thread.
 */
#include "mqtt/MqttClientSetup.h"

#include "mqtt/MqttReasons.h"

#include <cerrno>
#include <mosquitto.h>
#ifdef Q_OS_UNIX
#include <csignal>
#include <pthread.h>
#endif

namespace MqttClientSetup {

QString apply(mosquitto *client, const MqttSettings &settings, const MqttReasons &reasons)
{
    int rc = MOSQ_ERR_SUCCESS;
    if (!settings.username.isEmpty()) {
        const QByteArray user = settings.username.toUtf8();
        const QByteArray password = settings.password.toUtf8();
        // An empty password is passed as null, so only the user name is sent.
        rc = mosquitto_username_pw_set(client, user.constData(),
                                       password.isEmpty() ? nullptr : password.constData());
    }
    if (rc == MOSQ_ERR_SUCCESS && settings.tls) {
        if (!settings.caFile.isEmpty()) {
            const QByteArray ca = settings.caFile.toLocal8Bit();
            rc = mosquitto_tls_set(client, ca.constData(), nullptr, nullptr, nullptr, nullptr);
            if (rc != MOSQ_ERR_SUCCESS)
                return reasons.caFileUnreadable();
        } else {
            // With no CA file, the operating system's certificate store is used instead.
            rc = mosquitto_int_option(client, MOSQ_OPT_TLS_USE_OS_CERTS, 1);
        }
        if (rc == MOSQ_ERR_SUCCESS)
            rc = mosquitto_tls_opts_set(client, 1, nullptr, nullptr);
        if (rc == MOSQ_ERR_SUCCESS)
            rc = mosquitto_tls_insecure_set(client, false);
    }
    if (rc != MOSQ_ERR_SUCCESS)
        return reasons.forCode(rc, errno, {});
    return {};
}

void ignoreBrokenPipeOnThisThread()
{
#ifdef Q_OS_UNIX
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    // The block applies to this thread only, so a write to a closed socket fails with EPIPE
    // instead of raising the signal.
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
#endif
}

} // namespace MqttClientSetup
