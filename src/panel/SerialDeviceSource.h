#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// What the machine says about its serial devices, as the device list needs
// it: the ports the system knows, the links in a folder (the stable
// /dev/serial/by-id names, the COMn links of the data folder), and which
// folders to watch for a device that comes or goes. The program asks the
// system; tests hand in a fixed machine.
class SerialDeviceSource
{
public:
    struct Port
    {
        QString device; // /dev/ttyUSB0
        QString description;
        QString manufacturer;
        QString serialNumber;
    };

    struct Link
    {
        QString path;   // the link itself
        QString target; // the device it leads to through every link; empty when it leads nowhere
    };

    virtual ~SerialDeviceSource() = default;

    virtual QList<Port> ports() const = 0;
    // The symbolic links directly in `folder`, in no particular order.
    virtual QList<Link> links(const QString &folder) const = 0;
    // The folder of the stable names (/dev/serial/by-id).
    virtual QString byIdFolder() const = 0;
    // Whether a device or link of that name is there (for port numbers).
    virtual bool exists(const QString &path) const = 0;
    // The folders whose change may add or remove a device.
    virtual QStringList watched() const = 0;
};
