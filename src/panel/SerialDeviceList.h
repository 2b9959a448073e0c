#pragma once

#include "panel/SerialDeviceSource.h"

#include <QList>
#include <QString>

// The serial devices an operator can choose the panel's port from: the COMn
// links of the data folder first (by number), then each device, named by its
// stable /dev/serial/by-id name when it has one. Each carries the Com text
// that leads to it the way the panel settings take a port: the number of a
// COMn link or of a device that number finds, else the stable name, else the
// device itself.
class SerialDeviceList
{
public:
    struct Entry
    {
        QString stableName; // a /dev/serial/by-id path or "COMn"; empty when none
        QString device;     // what it leads to: /dev/ttyUSB0, /dev/pts/3
        QString description;
        QString manufacturer;
        QString serialNumber;
        QString com; // what the COM field gets when this entry is chosen

        // One line of the list in the panel editor.
        QString text() const;
        // One line of --list-ports: the five fields, tab-separated, "-" for
        // an empty one.
        QString line() const;
        bool operator==(const Entry &) const = default;
    };

    static QList<Entry> read(const SerialDeviceSource &source, const QString &programFolder);

    // What --list-ports prints: one line per entry, or that there is none.
    static QStringList lines(const QList<Entry> &entries);
};
