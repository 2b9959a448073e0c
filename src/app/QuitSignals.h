#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QSocketNotifier;

// The system asking the program to end (SIGTERM at shutdown or logout,
// SIGHUP when its terminal goes, SIGINT for Ctrl+C) ends it as closing its
// window does: the event loop runs on to the end, so the port and the data
// folder are unlocked and the broker is told the logger is offline, rather
// than the process dying where it stands. The signal only writes a byte; the
// event loop does the rest.
class QuitSignals : public QObject
{
    Q_OBJECT
public:
    // Holds the signals back until a QuitSignals takes them, right before
    // the event loop runs: one that came while the program starts would
    // otherwise be handled by a wait of the start-up, and forgotten when the
    // event loop begins. Called first, so that every thread the program
    // starts holds them back too and they reach the main thread.
    static void holdUntilTaken();

    // Takes the signals (and lets through one held back meanwhile).
    explicit QuitSignals(std::function<void()> quit, QObject *parent = nullptr);
    ~QuitSignals() override;

    // Why the signals could not be taken (they then end the process as
    // before); empty when they were.
    QString problem() const { return m_problem; }

private:
    static void onSignal(int signal);

    std::function<void()> m_quit;
    QSocketNotifier *m_notifier = nullptr;
    QString m_problem;
};
