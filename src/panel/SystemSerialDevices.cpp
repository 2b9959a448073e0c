/*
 * Answers the device questions from the live machine or from a folder standing in for /dev. The
 * real /dev asks Qt's serial port enumeration, while any other folder is scanned for tty names.
 * Links resolve through every hop, and the watch list covers the device folder and its stable-name
 * folders.
 */
#include "panel/SystemSerialDevices.h"

#include "panel/PortNames.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSerialPortInfo>

SystemSerialDevices::SystemSerialDevices(QString devFolder) : m_devFolder(std::move(devFolder)) {}

std::unique_ptr<SerialDeviceSource> SystemSerialDevices::fromEnvironment()
{
    // An unset or empty QN_DEV_DIR falls back to /dev.
    const QString folder = qEnvironmentVariable("QN_DEV_DIR");
    return std::make_unique<SystemSerialDevices>(folder.isEmpty() ? QStringLiteral("/dev")
                                                                  : folder);
}

QList<SerialDeviceSource::Port> SystemSerialDevices::ports() const
{
    QList<Port> out;
    if (m_devFolder == QLatin1String("/dev")) {
        for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
            out.append({info.systemLocation(), info.description(), info.manufacturer(),
                        info.serialNumber()});
        return out;
    }
    // Matches ttyUSB0, ttyACM12 or ttyS3, but not tty0 or ttyUSB.
    static const QRegularExpression tty(QStringLiteral("^tty(USB|ACM|S)[0-9]+$"));
    const QDir folder(m_devFolder);
    // Device nodes are not regular files, so QDir::System is needed to list them.
    for (const QString &name : folder.entryList(QDir::Files | QDir::System)) {
        if (tty.match(name).hasMatch())
            out.append({folder.filePath(name), {}, {}, {}});
    }
    return out;
}

QList<SerialDeviceSource::Link> SystemSerialDevices::links(const QString &folder) const
{
    QList<Link> out;
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        if (entry.isSymLink())
            out.append({entry.absoluteFilePath(), entry.canonicalFilePath()});
    }
    return out;
}

QString SystemSerialDevices::byIdFolder() const
{
    // /tmp/machine gives /tmp/machine/serial/by-id.
    return QDir(m_devFolder).filePath(QStringLiteral("serial/by-id"));
}

bool SystemSerialDevices::exists(const QString &path) const
{
    return PortNames::existsOnDisk(path);
}

QStringList SystemSerialDevices::watched() const
{
    // A device node comes first, its stable name a moment later.
    return {m_devFolder, QDir(m_devFolder).filePath(QStringLiteral("serial")), byIdFolder()};
}
