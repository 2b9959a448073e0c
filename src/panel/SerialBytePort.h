#pragma once

#include "panel/BytePort.h"

#include <QSerialPort>

// The panel's line over a real serial port (or a pseudo-terminal standing in
// for one). Port numbers are looked up beside the program, see PortNames.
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

private:
    void onError(QSerialPort::SerialPortError error);
    QString describeOpenFailure(const QString &path) const;

    QString m_programFolder;
    QSerialPort m_serial;
    bool m_opening = false;
    bool m_lost = false;
};
