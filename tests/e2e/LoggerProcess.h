#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

// The real program on the offscreen platform, in surroundings of its own: its
// HOME, runtime folder and temporary folder are `home`, so the sockets and
// locks of the loggers a test kills stay there. Killed, if still running,
// when it goes.
class LoggerProcess
{
public:
    explicit LoggerProcess(const QString &home)
    {
        m_environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            m_environment.remove(QLatin1String(name));
        m_environment.insert(QStringLiteral("HOME"), home);
        m_environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home);
        m_environment.insert(QStringLiteral("TMPDIR"), home);
    }
    ~LoggerProcess() { kill(); }
    LoggerProcess(const LoggerProcess &) = delete;
    LoggerProcess &operator=(const LoggerProcess &) = delete;

    // Before start: one more variable of its surroundings.
    void setEnvironment(const QString &name, const QString &value)
    {
        m_environment.insert(name, value);
    }

    // The window's program, offscreen, or (`mode` "--service") the service.
    bool start(const QString &dataDir, const QString &mode = QStringLiteral("--offscreen"))
    {
        m_process.setProcessEnvironment(m_environment);
        m_process.start(QStringLiteral(QUENOVARS_PATH),
                        {mode, QStringLiteral("--data-dir"), dataDir});
        return m_process.waitForStarted();
    }
    bool finished(int withinMs) { return m_process.waitForFinished(withinMs); }
    // SIGKILL: no clean-up of its own.
    void kill()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill();
        m_process.waitForFinished();
    }
    // SIGTERM, as at shutdown.
    void terminate() { m_process.terminate(); }
    bool exitedNormally() const { return m_process.exitStatus() == QProcess::NormalExit; }
    bool running() const { return m_process.state() == QProcess::Running; }
    qint64 pid() const { return m_process.processId(); }
    int exitCode() const { return m_process.exitCode(); }
    QString err() { return m_err += QString::fromLocal8Bit(m_process.readAllStandardError()); }

private:
    QProcessEnvironment m_environment;
    QProcess m_process;
    QString m_err;
};
