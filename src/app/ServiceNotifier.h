#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>

// What the logger tells systemd when it runs as the system service: that it
// is ready (and what it is doing), that it is still alive, and that it is
// ending. The one place that speaks systemd's notification protocol.
//
// Whether systemd listens is decided once, when the notifier is made: when
// the program was not started by systemd (no NOTIFY_SOCKET), every call does
// nothing. It starts no timer and reads no clock; whoever runs the logger's
// cycle calls alive() from it.
class ServiceNotifier
{
public:
    ServiceNotifier();

    // Started by systemd with a socket to tell.
    bool active() const { return m_active; }

    // Each returns false only when systemd started the program and could not
    // be told; without systemd there is nothing to tell and they return true.

    // The logger is up and logging; `status` says how it goes.
    bool ready(const QString &status);
    // The logger's cycle still runs (the watchdog's ping).
    bool alive();
    // A new status line for `systemctl status`.
    bool setStatus(const QString &text);
    // The logger has been asked to end and is winding down.
    bool stopping();

    // How often systemd expects alive() at the latest before it counts the
    // logger as hung; zero when nobody watches.
    std::chrono::microseconds watchdogInterval() const { return m_watchdog; }

private:
    bool send(const QByteArray &message) const;

    bool m_active = false;
    std::chrono::microseconds m_watchdog{0};
};
