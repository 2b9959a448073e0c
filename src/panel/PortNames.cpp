/*
 * Turns the settings' Com and Baud texts into a port text, a device path and a rate. portText()
 * normalises the Com text, and device() resolves that normalised text to a path by trying
 * candidates through an existence check the caller can replace. fallsBack() reruns device() to
 * tell whether the hit was a fallback rather than the COMn link. Each failure comes back as a
 * reason the operator can read.
 */
#include "panel/PortNames.h"

#include "core/InvariantNumber.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace {
// Only off Windows, and only with a name after the prefix, so the bare "/dev/" is not a device.
bool isDevicePath(const QString &text)
{
#ifdef Q_OS_WIN
    Q_UNUSED(text);
    return false;
#else
    return text.startsWith(QStringLiteral("/dev/")) && text.size() > 5;
#endif
}
} // namespace

PortNames::Choice PortNames::portText(const QString &com)
{
    const QString text = com.trimmed();
    if (isDevicePath(text))
        return {text, {}};
    const std::optional<double> value = InvariantNumber::read(text);
    if (!value)
        return {{}, QStringLiteral("COM \"%1\" is not a port number.").arg(com)};
    // A number that reads but does not fit 16 bits, such as 40000, is refused here rather than
    // wrapped.
    const std::optional<qint16> number = InvariantNumber::toInt16(*value);
    if (!number)
        return {{}, QStringLiteral("COM %1 is beyond the port numbers.").arg(com)};
    if (*number < 1)
        return {{}, QStringLiteral("COM %1: port numbers start at 1.").arg(com)};
    return {QString::number(*number), {}};
}

PortNames::Choice PortNames::device(const QString &portText, const QString &programFolder,
                                    const Exists &exists)
{
    if (isDevicePath(portText))
        return {portText, {}};
    bool ok = false;
    const int n = portText.toInt(&ok);
    if (!ok || n < 1)
        return {{}, QStringLiteral("COM \"%1\" is not a port number.").arg(portText)};
#ifdef Q_OS_WIN
    Q_UNUSED(programFolder);
    Q_UNUSED(exists);
    return {QStringLiteral("COM%1").arg(n), {}};
#else
    // The order sets precedence: for n = 1 the link COM1 beside the program wins over
    // /dev/ttyUSB0, then /dev/ttyACM0, then /dev/ttyS0. Device numbers count from 0 while port
    // numbers count from 1.
    const QStringList candidates = {
        QDir(programFolder).filePath(QStringLiteral("COM%1").arg(n)),
        QStringLiteral("/dev/ttyUSB%1").arg(n - 1),
        QStringLiteral("/dev/ttyACM%1").arg(n - 1),
        QStringLiteral("/dev/ttyS%1").arg(n - 1),
    };
    for (const QString &candidate : candidates) {
        if (exists(candidate))
            return {candidate, {}};
    }
    return {{},
            QStringLiteral("No such device for COM %1: none of %2 exists.")
                .arg(n)
                .arg(candidates.join(QStringLiteral(", ")))};
#endif
}

bool PortNames::fallsBack(const QString &portText, const QString &programFolder,
                          const Exists &exists)
{
#ifdef Q_OS_WIN
    // COMn is the system's own name for port n: there is nothing to fall to.
    Q_UNUSED(portText);
    Q_UNUSED(programFolder);
    Q_UNUSED(exists);
    return false;
#else
    if (isDevicePath(portText))
        return false;
    const Choice found = device(portText, programFolder, exists);
    // portText is already the decimal form from portText(), so this rebuilds exactly the link path
    // that device() tried first.
    return found.ok() &&
           found.value != QDir(programFolder).filePath(QStringLiteral("COM%1").arg(portText));
#endif
}

std::optional<qint32> PortNames::baudRate(const QString &baud)
{
    const QString text = baud.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // Digits only, so signs, inner spaces and "9600.0" fail here; toInt then refuses values beyond
    // int, and the next test refuses "0".
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    const qint32 rate = text.toInt(&ok);
    if (!ok || rate <= 0)
        return std::nullopt;
    return rate;
}

QString PortNames::unusableBaud(const QString &baud)
{
    return QStringLiteral("BAUD \"%1\" is not a usable rate.").arg(baud);
}

bool PortNames::existsOnDisk(const QString &path)
{
    const QFileInfo info(path);
    // exists() follows the link, so without the isSymLink() test a dangling COMn link would read
    // as absent.
    return info.exists() || info.isSymLink();
}
