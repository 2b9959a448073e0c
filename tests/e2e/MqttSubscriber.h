#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <mosquitto.h>
#include <mutex>
#include <vector>

// A subscriber as the plant's historian is one: a persistent session (a fixed
// client id, clean session off) subscribed with QoS 1, so that the broker
// keeps what comes while it is away, also across a broker restart. It runs
// on the client library's own thread and reconnects by itself.
class MqttSubscriber
{
public:
    struct Message
    {
        QString topic;
        QByteArray payload;
        bool retained = false;
    };

    // A broker that asks for a login or TLS.
    struct Login
    {
        QString user;
        QString password;
        QString caFile; // TLS with this CA when set
    };

    MqttSubscriber(const QString &clientId, QStringList topics, const Login &login = {})
        : m_topics(std::move(topics)), m_echoTopic(QStringLiteral("test-echo/") + clientId)
    {
        mosquitto_lib_init();
        m_client = mosquitto_new(clientId.toUtf8().constData(), false, this);
        if (!login.user.isEmpty())
            mosquitto_username_pw_set(m_client, login.user.toUtf8().constData(),
                                      login.password.toUtf8().constData());
        if (!login.caFile.isEmpty())
            mosquitto_tls_set(m_client, login.caFile.toLocal8Bit().constData(), nullptr, nullptr,
                              nullptr, nullptr);
        mosquitto_connect_callback_set(m_client, &MqttSubscriber::onConnect);
        mosquitto_subscribe_callback_set(m_client, &MqttSubscriber::onSubscribe);
        mosquitto_message_callback_set(m_client, &MqttSubscriber::onMessage);
        mosquitto_reconnect_delay_set(m_client, 1, 1, false);
    }
    ~MqttSubscriber()
    {
        mosquitto_disconnect(m_client);
        mosquitto_loop_stop(m_client, false);
        mosquitto_destroy(m_client);
        mosquitto_lib_cleanup();
    }
    MqttSubscriber(const MqttSubscriber &) = delete;
    MqttSubscriber &operator=(const MqttSubscriber &) = delete;

    // Connects (in the background); subscribed() tells when it is.
    bool start(quint16 port)
    {
        return mosquitto_connect_async(m_client, "127.0.0.1", port, 10) == MOSQ_ERR_SUCCESS &&
               mosquitto_loop_start(m_client) == MOSQ_ERR_SUCCESS;
    }

    bool subscribed() const
    {
        std::lock_guard lock(m_mutex);
        return m_subscribed;
    }

    // Sends a message to itself through the broker. The broker handles a
    // client's packets in order, so once it comes back (echoed()) the broker
    // has every acknowledgement this subscriber sent before it: stopping the
    // broker then sends nothing to it twice.
    int echo()
    {
        const int n = ++m_echoes;
        const QByteArray payload = QByteArray::number(n);
        mosquitto_publish(m_client, nullptr, m_echoTopic.toUtf8().constData(), int(payload.size()),
                          payload.constData(), 1, false);
        return n;
    }
    bool echoed(int n) const
    {
        for (const Message &m : messages(m_echoTopic))
            if (m.payload == QByteArray::number(n))
                return true;
        return false;
    }

    std::vector<Message> messages(const QString &topic) const
    {
        std::lock_guard lock(m_mutex);
        std::vector<Message> out;
        for (const Message &m : m_messages)
            if (m.topic == topic)
                out.push_back(m);
        return out;
    }

private:
    static void onConnect(mosquitto *client, void *self, int rc)
    {
        if (rc != 0)
            return;
        auto *me = static_cast<MqttSubscriber *>(self);
        for (const QString &topic : me->m_topics + QStringList{me->m_echoTopic})
            mosquitto_subscribe(client, nullptr, topic.toUtf8().constData(), 1);
    }
    static void onSubscribe(mosquitto *, void *self, int, int, const int *)
    {
        auto *me = static_cast<MqttSubscriber *>(self);
        std::lock_guard lock(me->m_mutex);
        me->m_subscribed = true;
    }
    static void onMessage(mosquitto *, void *self, const mosquitto_message *message)
    {
        auto *me = static_cast<MqttSubscriber *>(self);
        std::lock_guard lock(me->m_mutex);
        me->m_messages.push_back(
            {QString::fromUtf8(message->topic),
             QByteArray(static_cast<const char *>(message->payload), message->payloadlen),
             message->retain});
    }

    const QStringList m_topics;
    const QString m_echoTopic;
    int m_echoes = 0;
    mosquitto *m_client = nullptr;
    mutable std::mutex m_mutex;
    bool m_subscribed = false;
    std::vector<Message> m_messages;
};
