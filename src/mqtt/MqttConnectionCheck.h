#pragma once

#include "mqtt/MqttSettings.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <chrono>
#include <memory>

class QThread;

// One try to reach the broker with settings that are not in use yet, as the
// MQTT settings dialog's "Test connection" makes it: connects and logs in as
// the link would (MQTT 5, else 3.1.1; the same login and TLS), then closes
// at once. It publishes nothing, not even the link's status, and leaves no
// last will, so a historian never sees it. The link's own words say why it
// failed.
//
// The try runs on a thread of its own, so the window never waits for a
// broker that is slow or away; finished() comes on the thread that started it.
//
// With a client_id set, the try uses it with "-test" added: the logger that
// runs with that client_id is not pushed off the broker by its own test, and
// a broker that admits client_ids by their start still admits the try.
class MqttConnectionCheck : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::seconds Deadline{10};

    struct Result
    {
        bool connected = false;
        // "Connected to HOST:PORT (MQTT 5)", or why not.
        QString text;
    };

    explicit MqttConnectionCheck(QObject *parent = nullptr);
    // A try still running is abandoned (after a name lookup in progress).
    ~MqttConnectionCheck() override;

    // Starts a try unless one is running.
    void start(const MqttSettings &settings);
    bool isRunning() const;

    // The try itself, on the caller's thread; gives up at `deadline` or once
    // `cancel` is set.
    static Result run(const MqttSettings &settings, std::chrono::milliseconds deadline,
                      const std::atomic<bool> &cancel);

    // The client_id the try uses.
    static QString clientIdFor(const MqttSettings &settings);

signals:
    void finished(bool connected, const QString &text);

private:
    void stopThread();

    std::unique_ptr<QThread> m_thread;
    std::shared_ptr<std::atomic<bool>> m_cancel;
};
