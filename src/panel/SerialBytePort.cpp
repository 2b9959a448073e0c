#include "panel/SerialBytePort.h"

#include "panel/PortNames.h"

#include <QFileInfo>
#include <QTimer>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

namespace {
// A COMn link (or a stable /dev/serial path) is named with the device it
// leads to now, through every link on the way.
QString shown(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isSymLink())
        return path;
    const QString target = info.canonicalFilePath();
    return path + QStringLiteral(" -> ") + (target.isEmpty() ? info.symLinkTarget() : target);
}
} // namespace

SerialBytePort::SerialBytePort(QString programFolder, QObject *parent)
    : BytePort(parent), m_programFolder(std::move(programFolder))
{
    connect(&m_serial, &QSerialPort::readyRead, this, &BytePort::received);
    connect(&m_serial, &QSerialPort::errorOccurred, this, &SerialBytePort::onError);
}

Outcome SerialBytePort::open(const QString &port, const QString &baud)
{
    close();
    const PortNames::Choice text = PortNames::portText(port);
    if (!text.ok())
        return Outcome::failure(text.reason);
    const PortNames::Choice found = PortNames::device(text.value, m_programFolder);
    if (!found.ok())
        return Outcome::failure(found.reason);
    // QSerialPort takes any rate until the port opens; refuse nonsense here.
    const std::optional<qint32> rate = PortNames::baudRate(baud);
    if (!rate)
        return Outcome::failure(PortNames::unusableBaud(baud));

        // What the name leads to now is what this port uses until it is opened
        // again; a dangling link is opened by its name, for the reason that gives.
#ifdef Q_OS_WIN
    const QString target; // COMn names no file
#else
    const QString target = QFileInfo(found.value).canonicalFilePath();
#endif
    m_device = shown(found.value);
    if (!target.isEmpty()) {
        const Outcome locked = m_lock.take(target, m_programFolder);
        if (!locked.ok)
            return locked;
    }
    const QString node = target.isEmpty() ? found.value : target;
    m_serial.setPortName(node);
    m_serial.setBaudRate(*rate);
    m_serial.setDataBits(QSerialPort::Data8);
    m_serial.setParity(QSerialPort::NoParity);
    m_serial.setStopBits(QSerialPort::OneStop);
    m_serial.setFlowControl(QSerialPort::NoFlowControl);

    m_opening = true;
    const bool opened = m_serial.open(QIODevice::ReadWrite);
    if (opened) {
        // The panel needs neither line; a pseudo-terminal refuses both, which
        // does not make the port any less usable.
        m_serial.setDataTerminalReady(false);
        m_serial.setRequestToSend(false);
    }
    m_opening = false;
    if (!opened) {
        const QString reason = describeOpenFailure(found.value);
        m_serial.clearError();
        m_lock.release();
        return Outcome::failure(reason);
    }
    if (m_serial.baudRate() != *rate) {
        close();
        return Outcome::failure(
            QStringLiteral("%1 does not take %2 baud.").arg(found.value).arg(*rate));
    }
    m_serial.clearError();
    m_lost = false;
    m_opened = node;
    return Outcome::success();
}

QString SerialBytePort::device() const
{
    return m_device;
}

QString SerialBytePort::deviceFor(const QString &port) const
{
    const PortNames::Choice text = PortNames::portText(port);
    if (!text.ok())
        return {};
    const PortNames::Choice found = PortNames::device(text.value, m_programFolder);
    if (!found.ok())
        return {};
    return shown(found.value);
}

bool SerialBytePort::deviceGone() const
{
#ifdef Q_OS_WIN
    return false; // COMn names no file to look for
#else
    return !m_opened.isEmpty() && !QFileInfo::exists(m_opened);
#endif
}

bool SerialBytePort::fallsBack(const QString &port) const
{
    const PortNames::Choice text = PortNames::portText(port);
    return text.ok() && PortNames::fallsBack(text.value, m_programFolder);
}

void SerialBytePort::close()
{
    if (m_serial.isOpen())
        m_serial.close();
    m_serial.clearError();
    m_lock.release();
}

bool SerialBytePort::isOpen() const
{
    return m_serial.isOpen() && !m_lost;
}

bool SerialBytePort::write(const QByteArray &bytes)
{
    if (!isOpen())
        return false;
    return m_serial.write(bytes) == bytes.size();
}

qint64 SerialBytePort::bytesAvailable() const
{
    return isOpen() ? m_serial.bytesAvailable() : 0;
}

bool SerialBytePort::readChar(char &c)
{
    return isOpen() && m_serial.getChar(&c);
}

void SerialBytePort::onError(QSerialPort::SerialPortError error)
{
    if (m_opening || m_lost)
        return;
    switch (error) {
    case QSerialPort::ReadError:
    case QSerialPort::WriteError:
    case QSerialPort::ResourceError:
        break;
    default:
        // Refused line settings, timeouts and the like leave the line usable.
        return;
    }
    // A vanished device keeps reporting itself ready to read; left open it
    // would spin the event loop. Stop using it now and close it as soon as
    // the serial port's own handler has returned.
    m_lost = true;
    // The system's words for a vanished device ("File exists", "Input/output
    // error") explain nothing to an operator; whether the device is still
    // there does.
    // (The node opened, not the serial port's own name for it, which drops
    // "/dev/" and would be looked for in the folder the program started in.)
    const QString reason =
        deviceGone()
            ? QStringLiteral("%1 is gone: the adapter was unplugged or reset.").arg(device())
            : QStringLiteral("%1 stopped working (%2).").arg(device(), m_serial.errorString());
    QTimer::singleShot(0, this, [this] {
        if (m_lost)
            close();
    });
    emit lost(reason);
}

QString SerialBytePort::describeOpenFailure(const QString &path) const
{
    const QString system = m_serial.errorString();
    switch (m_serial.error()) {
    case QSerialPort::DeviceNotFoundError: {
        const QFileInfo link(path);
        if (link.isSymLink())
            return QStringLiteral("%1 points to %2, which does not exist: the adapter is "
                                  "unplugged or has another name now.")
                .arg(path, link.symLinkTarget());
        return QStringLiteral("No such device: %1 (%2).").arg(path, system);
    }
    case QSerialPort::PermissionError:
#ifndef Q_OS_WIN
        if (::access(QFile::encodeName(path).constData(), R_OK | W_OK) != 0)
            return QStringLiteral("Permission denied on %1 (%2). Add your user to the dialout "
                                  "group (sudo usermod -aG dialout $USER) and log in again.")
                .arg(path, system);
#endif
        return QStringLiteral("%1 is busy: another program has it open (%2).").arg(path, system);
    default:
        return QStringLiteral("%1 cannot be opened: %2.").arg(path, system);
    }
}
