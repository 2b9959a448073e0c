#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The built program run as an operator's script runs it, in surroundings of
// its own: a home folder and XDG folders in a temporary folder, and no
// display at all, so that drawing without one is what is tried.
class RenderProgram
{
public:
    struct Run
    {
        int exitCode = -1;
        bool crashed = false;
        QString out;
        QString err;
    };

    RenderProgram()
    {
        for (const char *folder : {"run", "work"})
            QDir(m_home.path()).mkpath(QLatin1String(folder));
        QFile::setPermissions(home(QStringLiteral("run")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // A path in the temporary home folder (nothing there is the program's).
    QString home(const QString &name) const { return QDir(m_home.path()).filePath(name); }
    // Where a test puts its images and day files.
    QString work(const QString &name) const { return home(QStringLiteral("work/") + name); }

    static QString fixture(const QString &name)
    {
        return QDir(QStringLiteral(QN_RENDER_FIXTURES)).filePath(name);
    }

    // `extra` is added to the environment (e.g. a display that is not there).
    Run run(const QStringList &arguments, const QProcessEnvironment &extra = {}) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QLatin1String(name));
        environment.insert(QStringLiteral("HOME"), m_home.path());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home(QStringLiteral("share")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), home(QStringLiteral("cache")));
        // Qt says on stderr when it has no runtime folder; a desktop session
        // always gives one.
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home(QStringLiteral("run")));
        environment.insert(extra);

        QProcess process;
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(home(QStringLiteral("work")));
        process.start(QStringLiteral(QN_PROGRAM), arguments);
        Run result;
        if (!process.waitForStarted(-1)) {
            result.err = process.errorString();
            return result;
        }
        process.waitForFinished(-1); // the test's own time limit ends a hang
        result.crashed = process.exitStatus() != QProcess::NormalExit;
        result.exitCode = process.exitCode();
        result.out = QString::fromLocal8Bit(process.readAllStandardOutput());
        result.err = QString::fromLocal8Bit(process.readAllStandardError());
        return result;
    }

    // Draws `day` into `image` with the usual arguments.
    Run render(const QString &day, const QString &image, const QStringList &more = {}) const
    {
        return run(QStringList{QStringLiteral("--data-dir"), home(QStringLiteral("data")),
                               QStringLiteral("--render"), day, image} +
                   more);
    }

private:
    QTemporaryDir m_home;
};
