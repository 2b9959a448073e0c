#pragma once

#include <QString>
#include <functional>
#include <optional>

// How the panel settings' Com and Baud texts become a device and a rate.
// Com stays a port number, as the settings file has always held it: number n
// is COMn on Windows; elsewhere it is the first of a COMn link or device in
// the program folder (so any device can be mapped with a link), then
// /dev/ttyUSB(n-1), /dev/ttyACM(n-1), /dev/ttyS(n-1). An absolute /dev path
// is taken as it is.
class PortNames
{
public:
    // A port text or device, or why there is none.
    struct Choice
    {
        QString value;
        QString reason;
        bool ok() const { return !value.isEmpty(); }
    };

    using Exists = std::function<bool(const QString &path)>;

    // Com as the port takes it: a number converted to 16 bits (a half goes to
    // the even neighbour) and written in decimal, or an absolute /dev path.
    static Choice portText(const QString &com);

    // The device behind a port text from portText(). A COMn link in the
    // program folder counts even when its target is gone, so the operator
    // hears about that link rather than about an unrelated device.
    static Choice device(const QString &portText, const QString &programFolder,
                         const Exists &exists = existsOnDisk);
    // Whether device() now finds a device only because the number falls
    // back to it for want of a COMn link (/dev/ttyUSB0 ... /dev/ttyS0), rather
    // than one the operator named: the link, or a device path given as it is.
    static bool fallsBack(const QString &portText, const QString &programFolder,
                          const Exists &exists = existsOnDisk);

    // A positive whole rate in decimal; anything else is not usable.
    static std::optional<qint32> baudRate(const QString &baud);
    // What the operator is told when baudRate() has no rate for the text.
    static QString unusableBaud(const QString &baud);

    static bool existsOnDisk(const QString &path);
};
