#include "app/ServiceNotifier.h"

#include <systemd/sd-daemon.h>

namespace {
// systemd drops a whole notification that does not fit its buffer (4 KiB),
// READY=1 with it, and would then stop a logger that never said it was
// ready. The status is a line of the status line: a thousand bytes hold it.
constexpr qsizetype MaxStatusBytes = 1000;

// STATUS= is one line of the message: a line end in the text (a file or
// device name can hold one) would start another assignment, "WATCHDOG=trigger"
// or "STOPPING=1" among them. Control characters become spaces, and a long
// text is cut at a whole character.
QByteArray statusLine(const QString &text)
{
    QString line = text;
    for (QChar &c : line) {
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    }
    QByteArray utf8 = line.toUtf8();
    if (utf8.size() > MaxStatusBytes) {
        qsizetype end = MaxStatusBytes;
        while (end > 0 && (uchar(utf8.at(end)) & 0xC0) == 0x80)
            --end;
        utf8.truncate(end);
    }
    return "STATUS=" + utf8;
}
} // namespace

ServiceNotifier::ServiceNotifier()
{
    m_active = !qEnvironmentVariableIsEmpty("NOTIFY_SOCKET");
    if (!m_active)
        return;
    // Only a watchdog meant for this process (WATCHDOG_PID, when set, names
    // it) is one to ping.
    uint64_t usec = 0;
    if (sd_watchdog_enabled(0, &usec) > 0)
        m_watchdog = std::chrono::microseconds(usec);
}

bool ServiceNotifier::ready(const QString &status)
{
    return send("READY=1\n" + statusLine(status));
}

bool ServiceNotifier::alive()
{
    return send("WATCHDOG=1");
}

bool ServiceNotifier::setStatus(const QString &text)
{
    return send(statusLine(text));
}

bool ServiceNotifier::stopping()
{
    return send("STOPPING=1");
}

bool ServiceNotifier::send(const QByteArray &message) const
{
    if (!m_active)
        return true;
    return sd_notify(0, message.constData()) > 0;
}
