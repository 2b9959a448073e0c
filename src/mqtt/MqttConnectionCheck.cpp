/*
 * Runs one test connection to a broker and closes it again. run() first tries MQTT 5. If the
 * failure looks like a broker without MQTT 5, it tries 3.1.1, and both tries share one clock and
 * deadline. tryOnce() gives the client an Answer as userdata, and the callbacks fill it in while
 * mosquitto_loop runs in short steps until CONNACK, deadline or cancel. start() runs run() on a
 * QThread and posts finished() back queued unless cancelled. stopThread() sets the shared cancel
 * flag and waits for the thread.
 */
#include "mqtt/MqttConnectionCheck.h"

#include "mqtt/MqttClientSetup.h"
#include "mqtt/MqttReasons.h"

#include <QElapsedTimer>
#include <QThread>
#include <cerrno>
#include <mosquitto.h>
#include <mqtt_protocol.h>

namespace {

constexpr int KeepAliveSeconds = 30;

// The client library is set up once for the whole program, on the window's
// thread before any try uses it, and cleaned up at its end.
struct ClientLibrary
{
    // Being a function-local static, this is built at the first check object and destroyed at
    // program exit.
    ClientLibrary() { mosquitto_lib_init(); }
    ~ClientLibrary() { mosquitto_lib_cleanup(); }
};
// mosquitto_loop waits at most this long per step, so cancel and the deadline are checked about
// every 100 ms.
constexpr int LoopStepMs = 100;

// What the client library's callbacks tell during one try.
struct Answer
{
    MqttReasons *reasons = nullptr;
    bool connack = false;
    int rc = 0;
};

void onConnect(mosquitto *, void *self, int rc, int, const mosquitto_property *)
{
    auto *answer = static_cast<Answer *>(self);
    // This is set for refusals too; rc holds the broker's reason code.
    answer->connack = true;
    answer->rc = rc;
}

void onLog(mosquitto *client, void *self, int level, const char *text)
{
    static_cast<Answer *>(self)->reasons->noteLog(client, level, text);
}

struct Try
{
    MqttConnectionCheck::Result result;
    // The broker would not have MQTT 5: the same try in 3.1.1.
    bool fallBack = false;
};

Try tryOnce(const MqttSettings &settings, int protocol, const QElapsedTimer &clock,
            std::chrono::milliseconds deadline, const std::atomic<bool> &cancel)
{
    MqttReasons reasons(settings);
    Answer answer;
    answer.reasons = &reasons;
    const bool v5 = protocol == MQTT_PROTOCOL_V5;
    const QByteArray id = MqttConnectionCheck::clientIdFor(settings).toUtf8();
    // answer and reasons are declared before owner, so the client is destroyed before them and no
    // callback can reach a dead Answer.
    mosquitto *client = mosquitto_new(id.isEmpty() ? nullptr : id.constData(), true, &answer);
    if (!client)
        return {{false, reasons.noClient(errno)}, false};
    const std::unique_ptr<mosquitto, void (*)(mosquitto *)> owner(client, &mosquitto_destroy);
    mosquitto_connect_v5_callback_set(client, &onConnect);
    mosquitto_log_callback_set(client, &onLog);
    mosquitto_int_option(client, MOSQ_OPT_PROTOCOL_VERSION, protocol);
    const QString setupFailure = MqttClientSetup::apply(client, settings, reasons);
    if (!setupFailure.isEmpty())
        return {{false, setupFailure}, false};

    const QByteArray host = settings.host.trimmed().toUtf8();
    int rc = mosquitto_connect_async(client, host.constData(), settings.port, KeepAliveSeconds);
    // errno is read straight after the call, before later calls can overwrite it.
    int error = errno;
    while (rc == MOSQ_ERR_SUCCESS && !answer.connack) {
        // The clock started in run(), so a fallback try gets only the time left. For example, if
        // the MQTT 5 try used 7 s of 10, the 3.1.1 try has 3 s.
        if (cancel || std::chrono::milliseconds(clock.elapsed()) >= deadline)
            return {{false, reasons.noAnswer(MqttConnectionCheck::Deadline)}, false};
        rc = mosquitto_loop(client, LoopStepMs, 1);
        error = errno;
    }
    // The broker's answer comes first: after a refusal the client's call
    // fails too.
    if (!answer.connack) {
        // A broker that speaks only 3.1.1 may close the connection on an
        // MQTT 5 CONNECT, or answer it in a way the client cannot read.
        const bool fallBack = v5 && (rc == MOSQ_ERR_CONN_LOST || rc == MOSQ_ERR_NO_CONN ||
                                     rc == MOSQ_ERR_PROTOCOL || rc == MOSQ_ERR_MALFORMED_PACKET);
        return {{false, reasons.forCode(rc, error, {})}, fallBack};
    }
    // An explicit "unsupported protocol version" answer always leads to the 3.1.1 try.
    if (v5 && answer.rc == MQTT_RC_UNSUPPORTED_PROTOCOL_VERSION)
        return {{false, reasons.notMqtt5()}, true};
    if (answer.rc != 0)
        return {{false, reasons.loginRefused(answer.rc, v5)}, false};

    // Accepted: closed again at once, the broker told.
    mosquitto_disconnect(client);
    // At most ten loop steps, about a second, are spent getting the DISCONNECT out.
    for (int i = 0; i < 10 && mosquitto_want_write(client); ++i) {
        if (mosquitto_loop(client, LoopStepMs, 1) != MOSQ_ERR_SUCCESS)
            break;
    }
    return {
        {true, QStringLiteral("Connected to %1 (MQTT %2)")
                   .arg(settings.brokerText(), v5 ? QStringLiteral("5") : QStringLiteral("3.1.1"))},
        false};
}

} // namespace

MqttConnectionCheck::MqttConnectionCheck(QObject *parent) : QObject(parent)
{
    static ClientLibrary library;
}

MqttConnectionCheck::~MqttConnectionCheck()
{
    stopThread();
}

QString MqttConnectionCheck::clientIdFor(const MqttSettings &settings)
{
    const QString id = settings.clientId.trimmed();
    // For example, "logger1" becomes "logger1-test". An empty id stays null, and mosquitto_new
    // then makes one up, since clean session is set.
    return id.isEmpty() ? QString() : id + QStringLiteral("-test");
}

bool MqttConnectionCheck::isRunning() const
{
    return m_thread && m_thread->isRunning();
}

void MqttConnectionCheck::start(const MqttSettings &settings)
{
    if (isRunning())
        return;
    // This only reaps a thread that has already ended.
    stopThread();
    m_cancel = std::make_shared<std::atomic<bool>>(false);
    // The cancel flag is shared, so the thread and the object each hold a reference to it.
    m_thread.reset(QThread::create([this, settings, cancel = m_cancel] {
        MqttClientSetup::ignoreBrokenPipeOnThisThread();
        const Result result =
            run(settings, std::chrono::duration_cast<std::chrono::milliseconds>(Deadline), *cancel);
        // Once cancelled, nothing is emitted, so an abandoned try never reaches the window.
        if (*cancel)
            return;
        QMetaObject::invokeMethod(
            this, [this, result] { emit finished(result.connected, result.text); },
            Qt::QueuedConnection);
    }));
    m_thread->setObjectName(QStringLiteral("mqtt-test"));
    m_thread->start();
}

void MqttConnectionCheck::stopThread()
{
    if (!m_thread)
        return;
    *m_cancel = true;
    // The wait can last until a name lookup in progress returns.
    m_thread->wait();
    m_thread.reset();
}

MqttConnectionCheck::Result MqttConnectionCheck::run(const MqttSettings &settings,
                                                     std::chrono::milliseconds deadline,
                                                     const std::atomic<bool> &cancel)
{
    if (!settings.enabled())
        return {false, QStringLiteral("No broker host given")};
    QElapsedTimer clock;
    clock.start();
    Try first = tryOnce(settings, MQTT_PROTOCOL_V5, clock, deadline, cancel);
    // fallBack is only ever set on MQTT 5 tries, so there are at most two tries.
    if (!first.fallBack)
        return first.result;
    return tryOnce(settings, MQTT_PROTOCOL_V311, clock, deadline, cancel).result;
}
