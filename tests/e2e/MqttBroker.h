#pragma once

#include "mqtt/FreePort.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <unistd.h>

// A Mosquitto broker of the test's own, on 127.0.0.1 on a port nothing else
// uses, with its configuration and its saved sessions in a folder of its own.
// It can be stopped and started again on the same port, keeping the
// subscribers' sessions (persistence), as a broker restarted in a plant does.
// Stopped, its folder removed, whenever the test ends.
class MqttBroker
{
public:
    static constexpr int StartDeadlineMs = 10000;

    MqttBroker() : m_port(freeLocalPort())
    {
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput,
                         [this] { m_output += QString::fromLocal8Bit(m_process.readAll()); });
    }
    ~MqttBroker() { stop(); }
    MqttBroker(const MqttBroker &) = delete;
    MqttBroker &operator=(const MqttBroker &) = delete;

    quint16 port() const { return m_port; }
    QString folder() const { return m_dir.path(); }
    QString file(const QString &name) const { return QDir(m_dir.path()).filePath(name); }

    // Only these users, with these passwords, may connect.
    bool requireLogin(const QString &user, const QString &password)
    {
        m_passwordFile = file(QStringLiteral("passwords"));
        QFile::remove(m_passwordFile);
        QProcess tool;
        tool.start(QStringLiteral("mosquitto_passwd"),
                   {QStringLiteral("-c"), QStringLiteral("-b"), m_passwordFile, user, password});
        return tool.waitForFinished(10000) && tool.exitCode() == 0;
    }
    // TLS only, with this server certificate.
    void useTls(const QString &caFile, const QString &certFile, const QString &keyFile)
    {
        m_tls =
            QStringLiteral("cafile %1\ncertfile %2\nkeyfile %3\n").arg(caFile, certFile, keyFile);
    }

    // Only what these rules allow (Mosquitto's acl_file: "topic read a/b",
    // "topic readwrite a/#", for every client). Written again while it runs,
    // they apply after reload().
    bool setAcl(const QString &rules)
    {
        m_aclFile = file(QStringLiteral("acl"));
        QFile acl(m_aclFile);
        return acl.open(QIODevice::WriteOnly) && acl.write(rules.toUtf8()) == rules.toUtf8().size();
    }
    // At most this many messages queued for a subscriber that is behind (the
    // rest are dropped); 0, as set unless changed here, for no limit.
    void limitQueue(int maxQueued) { m_maxQueued = maxQueued; }

    // SIGHUP, as a service manager reloads it: it reads its files again.
    // Waits until it says so.
    bool reload()
    {
        const qsizetype from = m_output.size();
        if (m_process.state() != QProcess::Running ||
            ::kill(pid_t(m_process.processId()), SIGHUP) != 0)
            return false;
        return QTest::qWaitFor(
            [&] { return m_output.indexOf(QStringLiteral("Reloading config"), from) >= 0; },
            StartDeadlineMs);
    }

    // Starts it and waits until it says it is running.
    bool start()
    {
        QString config = QStringLiteral("listener %1 127.0.0.1\n").arg(m_port) + m_tls +
                         QStringLiteral("persistence true\npersistence_location %1/\n"
                                        "log_dest stderr\n"
                                        // A test's subscriber may fall behind a
                                        // backlog on a busy machine; the broker
                                        // must queue for it, not drop (its
                                        // default stops at 1,000 queued).
                                        "max_queued_messages %2\n")
                             .arg(m_dir.path())
                             .arg(m_maxQueued);
        if (!m_aclFile.isEmpty())
            config += QStringLiteral("acl_file %1\n").arg(m_aclFile);
        if (m_passwordFile.isEmpty())
            config += QStringLiteral("allow_anonymous true\n");
        else
            config +=
                QStringLiteral("allow_anonymous false\npassword_file %1\n").arg(m_passwordFile);
        // Run by root, it would read its files as the mosquitto user, who
        // cannot enter the test's private folder.
        if (::geteuid() == 0)
            config += QStringLiteral("user root\n");
        QFile conf(file(QStringLiteral("mosquitto.conf")));
        if (!conf.open(QIODevice::WriteOnly) || conf.write(config.toUtf8()) != config.size())
            return false;
        conf.close();

        const qsizetype from = m_output.size();
        // The broker is in /usr/sbin, which a user's PATH may not name.
        QString program = QStandardPaths::findExecutable(QStringLiteral("mosquitto"));
        if (program.isEmpty())
            program = QStandardPaths::findExecutable(
                QStringLiteral("mosquitto"),
                {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/local/sbin")});
        m_process.start(program, {QStringLiteral("-c"), conf.fileName()});
        if (!m_process.waitForStarted(StartDeadlineMs))
            return false;
        return QTest::qWaitFor(
                   [&] {
                       return m_output.indexOf(QStringLiteral(" running"), from) >= 0 ||
                              m_process.state() == QProcess::NotRunning;
                   },
                   StartDeadlineMs) &&
               m_process.state() == QProcess::Running;
    }

    // SIGTERM, as a service manager stops it; it saves its sessions.
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }
    QString output() const { return m_output; }

private:
    QTemporaryDir m_dir;
    quint16 m_port;
    QProcess m_process;
    QString m_output;
    QString m_passwordFile;
    QString m_aclFile;
    int m_maxQueued = 0;
    QString m_tls;
};
