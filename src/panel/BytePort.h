#pragma once

#include "core/Outcome.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

// The panel's serial line as the protocol sees it: open it, write a request,
// take the reply one character at a time. Production runs over a real serial
// port; unit tests use an in-memory one.
class BytePort : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~BytePort() override = default;

    // port is a port number ("3") or an absolute device path; baud a positive
    // rate in decimal. The line runs at no parity, 8 data bits, 1 stop bit,
    // with DTR and RTS inactive. An open port is closed first. When it does
    // not open, the reason is the system's (or says which text is unusable).
    virtual Outcome open(const QString &port, const QString &baud) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    // The device the last open used, as the operator would name it (a COMn
    // link is shown with the device it points to); empty before any open.
    virtual QString device() const = 0;
    // The device an open of `port` would use now: the lookup is made again,
    // so a COMn link that appeared or moved since the last open shows here.
    virtual QString deviceFor(const QString &port) const = 0;
    // Whether the device of the last open that succeeded has left the
    // machine (an adapter pulled out takes its device node with it).
    virtual bool deviceGone() const = 0;
    // Whether an open of `port` now would take a device that its number
    // only falls back to for want of the operator's own (see PortNames).
    virtual bool fallsBack(const QString &port) const = 0;

    // Queues all of bytes for sending; false when the port cannot take them.
    virtual bool write(const QByteArray &bytes) = 0;
    // Characters received and not yet taken.
    virtual qint64 bytesAvailable() const = 0;
    // Takes one received character; false when none is waiting.
    virtual bool readChar(char &c) = 0;

signals:
    // New characters are waiting.
    void received();
    // The device went away (adapter pulled, other end hung up): the port has
    // already closed itself so nothing keeps polling a dead line.
    void lost(const QString &reason);
};

// Makes the panel's serial port: the real one in the program, a fake or a
// pseudo-terminal in tests.
using PortFactory = std::function<std::unique_ptr<BytePort>()>;
