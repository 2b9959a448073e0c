#pragma once

#include "panel/BytePort.h"
#include "panel/DeviceLock.h"

#include <QSerialPort>

// The panel's line over a real serial port (or a pseudo-terminal standing in
// for one). Port numbers are looked up beside the program, see PortNames.
// The device behind a COMn link is resolved once, at open: it is the one
// opened, locked against other loggers and named by device(), whatever the
// link does afterwards.
class SerialBytePort final : public BytePort
{
    Q_OBJECT
public:
    explicit SerialBytePort(QString programFolder, QObject *parent = nullptr);

    Outcome open(const QString &port, const QString &baud) override;
    void close() override;
    bool isOpen() const override;
    bool write(const QByteArray &bytes) override;
    qint64 bytesAvailable() const override;
    bool readChar(char &c) override;

    QString device() const override;
    QString deviceFor(const QString &port) const override;
    bool deviceGone() const override;
    bool fallsBack(const QString &port) const override;

private:
    void onError(QSerialPort::SerialPortError error);
    QString describeOpenFailure(const QString &path) const;

    QString m_programFolder;
    QSerialPort m_serial;
    DeviceLock m_lock;
    // The last open's device as device() names it, fixed at that open.
    QString m_device;
    // The device node the last open that succeeded took.
    QString m_opened;
    bool m_opening = false;
    bool m_lost = false;
};
