#pragma once

#include "mqtt/MqttLink.h"
#include "mqtt/MqttOutbox.h"
#include "mqtt/MqttState.h"
#include "mqtt/ReadingMessage.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <mosquitto.h>
#include <vector>

// An MqttLink on a thread of its own, as the publisher runs it, but made
// here so that a test can give it a time scale (a minute of backoff in a few
// seconds) and read every change of the link in order.
class LinkOnThread
{
public:
    struct Change
    {
        MqttState::Link link;
        QString reason;
        qint64 atMs = 0; // since the link was made
    };

    LinkOnThread(const MqttSettings &settings, double timeScale = 1.0)
        : m_outbox(QDir(m_dir.path()).filePath(QStringLiteral("outbox")))
    {
        mosquitto_lib_init();
        m_clock.start();
        m_outbox.open();
        m_link = new MqttLink(settings, m_outbox, timeScale);
        m_link->moveToThread(&m_thread);
        QObject::connect(
            m_link, &MqttLink::linkChanged, &m_receiver, [this](int link, const QString &reason) {
                m_changes.push_back({MqttState::Link(link), reason, m_clock.elapsed()});
            });
        m_thread.start();
        QMetaObject::invokeMethod(m_link, &MqttLink::start, Qt::QueuedConnection);
    }
    ~LinkOnThread()
    {
        QMetaObject::invokeMethod(m_link, &MqttLink::stop, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
        delete m_link;
        mosquitto_lib_cleanup();
    }
    LinkOnThread(const LinkOnThread &) = delete;
    LinkOnThread &operator=(const LinkOnThread &) = delete;

    void append(const ReadingMessage &reading)
    {
        m_outbox.append(reading);
        QMetaObject::invokeMethod(m_link, &MqttLink::appended, Qt::QueuedConnection);
    }

    const std::vector<Change> &changes() const { return m_changes; }
    // The last change, or Connecting before the first.
    Change last() const
    {
        return m_changes.empty() ? Change{MqttState::Link::Connecting, {}, 0} : m_changes.back();
    }
    bool connected() const { return last().link == MqttState::Link::Connected; }
    qint64 waiting() const { return m_outbox.waiting(); }
    qint64 elapsedMs() const { return m_clock.elapsed(); }

private:
    QTemporaryDir m_dir;
    MqttOutbox m_outbox;
    QThread m_thread;
    QObject m_receiver;
    MqttLink *m_link = nullptr;
    QElapsedTimer m_clock;
    std::vector<Change> m_changes;
};
