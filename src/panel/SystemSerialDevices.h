#pragma once

#include "panel/SerialDeviceSource.h"

#include <memory>

// The serial devices of this machine: the ports the system reports with
// their description, maker and serial number, and the links under the device
// folder. Pointed at another folder standing in for /dev (QN_DEV_DIR), the
// ports are the tty device names found there, without descriptions, so a
// whole machine can be laid out in a temporary folder.
class SystemSerialDevices final : public SerialDeviceSource
{
public:
    explicit SystemSerialDevices(QString devFolder = QStringLiteral("/dev"));

    // /dev, or the folder QN_DEV_DIR names.
    static std::unique_ptr<SerialDeviceSource> fromEnvironment();

    QList<Port> ports() const override;
    QList<Link> links(const QString &folder) const override;
    QString byIdFolder() const override;
    bool exists(const QString &path) const override;
    QStringList watched() const override;

private:
    QString m_devFolder;
};
