#pragma once

#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTest>

// The simulated panel, run as a separate process on a pseudo-terminal that it
// links into a test's program folder. Its log lines tell what it received and
// what it answered.
class PanelSimProcess
{
public:
    static constexpr int StartDeadlineMs = 5000;

    PanelSimProcess()
    {
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] {
            m_output += QString::fromLocal8Bit(m_process.readAllStandardOutput());
        });
    }

    ~PanelSimProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(2000))
                m_process.kill();
            m_process.waitForFinished(2000);
        }
    }

    // Starts it linked as linkPath and waits until it says it is ready.
    bool start(const QString &linkPath, const QStringList &options = {})
    {
        m_process.start(QStringLiteral(PANEL_SIM_PATH),
                        QStringList{QStringLiteral("--link"), linkPath} + options);
        return m_process.waitForStarted(StartDeadlineMs) &&
               QTest::qWaitFor([this] { return m_output.contains(QStringLiteral("ready on")); },
                               StartDeadlineMs);
    }

    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }

    // The requests it received, in order ("V01", "AV02"...).
    QStringList requests() const
    {
        static const QRegularExpression got(QStringLiteral(" got (\\S+)"));
        QStringList out;
        for (auto it = got.globalMatch(m_output); it.hasNext();)
            out << it.next().captured(1);
        return out;
    }

    // The last value text it sent for each value number.
    QMap<int, QString> lastSent() const
    {
        static const QRegularExpression sent(QStringLiteral(" sent \\S*V0([1-4])=(\\S*)"));
        QMap<int, QString> out;
        for (auto it = sent.globalMatch(m_output); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            out[m.captured(1).toInt()] = m.captured(2);
        }
        return out;
    }

    QString output() const { return m_output; }

private:
    QProcess m_process;
    QString m_output;
};
