#pragma once

#include "panel/SerialDeviceSource.h"

#include <QMap>

// A machine laid out in memory: its ports, and links by the folder they are
// in; what exists is the ports and every link.
class FixedSerialDevices final : public SerialDeviceSource
{
public:
    QList<Port> portList;
    // folder -> its links
    QMap<QString, QList<Link>> linkFolders;

    QList<Port> ports() const override { return portList; }
    QList<Link> links(const QString &folder) const override { return linkFolders.value(folder); }
    QString byIdFolder() const override { return QStringLiteral("/dev/serial/by-id"); }
    bool exists(const QString &path) const override
    {
        for (const Port &port : portList)
            if (port.device == path)
                return true;
        for (const QList<Link> &folder : linkFolders)
            for (const Link &link : folder)
                if (link.path == path)
                    return true;
        return false;
    }
    QStringList watched() const override { return {}; }
};
