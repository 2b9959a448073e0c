#pragma once

#include "panel/BytePort.h"

#include <QList>
#include <QPair>

// An in-memory port: remembers what was opened and written, and delivers
// bytes a test feeds in, one receive event per feed.
class FakeBytePort final : public BytePort
{
public:
    Outcome open(const QString &port, const QString &baud) override
    {
        close();
        m_opens.append({port, baud});
        if (!m_refusal.isEmpty())
            return Outcome::failure(m_refusal);
        m_open = true;
        m_device = m_nextDevice;
        return Outcome::success();
    }
    void close() override
    {
        if (m_open)
            ++m_closes;
        m_open = false;
    }
    bool isOpen() const override { return m_open; }
    QString device() const override { return m_open || !m_opens.isEmpty() ? m_device : QString(); }
    QString deviceFor(const QString &) const override { return m_nextDevice; }
    bool deviceGone() const override { return m_gone; }
    bool fallsBack(const QString &) const override { return m_nextFallsBack; }
    bool write(const QByteArray &bytes) override
    {
        if (!m_open)
            return false;
        m_written += bytes;
        return true;
    }
    qint64 bytesAvailable() const override { return m_incoming.size(); }
    bool readChar(char &c) override
    {
        if (m_incoming.isEmpty())
            return false;
        c = m_incoming.front();
        m_incoming.remove(0, 1);
        return true;
    }

    // Bytes arrive and the receive event fires (also with nothing new).
    void feed(const QByteArray &bytes)
    {
        m_incoming += bytes;
        emit received();
    }
    // The device goes away.
    void lose(const QString &reason)
    {
        m_open = false;
        emit lost(reason);
    }
    void refuseWith(const QString &reason) { m_refusal = reason; }
    // The device the lookup names now: an open takes it. `fallsBack`: the
    // number finds it only for want of the operator's own link.
    void setDevice(const QString &device, bool fallsBack = false)
    {
        m_nextDevice = device;
        m_nextFallsBack = fallsBack;
    }
    // The device opened last has left the machine, or is back.
    void setGone(bool gone) { m_gone = gone; }

    const QList<QPair<QString, QString>> &opens() const { return m_opens; }
    int closes() const { return m_closes; }
    QByteArray takeWritten() { return std::exchange(m_written, {}); }

private:
    bool m_open = false;
    int m_closes = 0;
    QString m_refusal;
    QString m_device;
    QString m_nextDevice = QStringLiteral("/dev/ttyUSB0");
    bool m_nextFallsBack = false;
    bool m_gone = false;
    QByteArray m_incoming;
    QByteArray m_written;
    QList<QPair<QString, QString>> m_opens;
};
