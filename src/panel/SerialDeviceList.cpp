/*
 * Builds the list of serial devices offered to the operator, each entry carrying the Com text that
 * selects it. read() appends entries in three passes. First come the program folder's COMn links
 * in number order. Then every reported port follows in device order, under its first by-id name or
 * else the Com text that comFor() derives. Last come by-id links whose target the system did not
 * report. text() and line() render one entry, and lines() renders the whole list.
 */
#include "panel/SerialDeviceList.h"

#include "panel/PortNames.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

namespace {
// The port number a COMn link stands for; 0 when the name is not one.
int linkNumber(const QString &name)
{
    // One to five digits with no leading zero, capped at 32767 like the port numbers: COM7 gives
    // 7, while COM07 and COM40000 give 0.
    static const QRegularExpression com(QStringLiteral("^COM([1-9][0-9]{0,4})$"));
    const QRegularExpressionMatch match = com.match(name);
    if (!match.hasMatch())
        return 0;
    const int n = match.captured(1).toInt();
    return n <= 32767 ? n : 0;
}

// The Com text that leads to `device` when nothing stable names it: the
// number the program looks the device up by, when that number finds this
// device and not another first; else the device itself.
QString comFor(const QString &device, const QString &programFolder,
               const SerialDeviceSource &source)
{
    static const QRegularExpression tty(QStringLiteral("/tty(USB|ACM|S)([0-9]+)$"));
    const QRegularExpressionMatch match = tty.match(device);
    if (match.hasMatch()) {
        // Device numbers count from 0 and port numbers from 1, so /dev/ttyUSB0 gives "1".
        const QString number = QString::number(match.captured(2).toInt() + 1);
        const PortNames::Choice found = PortNames::device(
            number, programFolder, [&source](const QString &path) { return source.exists(path); });
        // The number is offered only if looking it up comes back to this device. For /dev/ttyACM0
        // while /dev/ttyUSB0 also exists, "1" finds ttyUSB0 first, so the full path is used
        // instead.
        if (found.value == device)
            return number;
    }
    return device;
}

QString orDash(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("-") : text;
}
} // namespace

QString SerialDeviceList::Entry::text() const
{
    QString out = stableName.isEmpty()
                      ? device
                      : QFileInfo(stableName).fileName() + QStringLiteral(" -> ") + device;
    QStringList about;
    for (const QString &part : {description, manufacturer, serialNumber}) {
        if (!part.isEmpty())
            about << part;
    }
    if (!about.isEmpty())
        out += QStringLiteral(" (") + about.join(QStringLiteral(", ")) + QLatin1Char(')');
    return out;
}

QString SerialDeviceList::Entry::line() const
{
    // Empty fields become "-" so every line keeps five tab-separated columns with none of them
    // empty.
    return QStringList{orDash(stableName), orDash(device), orDash(description),
                       orDash(manufacturer), orDash(serialNumber)}
        .join(QLatin1Char('\t'));
}

QList<SerialDeviceList::Entry> SerialDeviceList::read(const SerialDeviceSource &source,
                                                      const QString &programFolder)
{
    QList<SerialDeviceSource::Port> ports = source.ports();
    // Sorting by device makes the output order independent of the order in which the source
    // reports ports.
    std::sort(ports.begin(), ports.end(),
              [](const auto &a, const auto &b) { return a.device < b.device; });
    auto portOf = [&ports](const QString &device) {
        const auto it = std::find_if(ports.cbegin(), ports.cend(),
                                     [&device](const auto &p) { return p.device == device; });
        // A target the system did not report still gets an entry, carrying only its device path.
        return it == ports.cend() ? SerialDeviceSource::Port{device, {}, {}, {}} : *it;
    };
    auto entryFor = [](const SerialDeviceSource::Port &port, const QString &stableName,
                       const QString &com) {
        return Entry{stableName,        port.device,       port.description,
                     port.manufacturer, port.serialNumber, com};
    };

    QList<Entry> out;

    // The data folder's COMn links, by number: the operator's own names.
    QList<std::pair<int, SerialDeviceSource::Link>> comLinks;
    for (const SerialDeviceSource::Link &link : source.links(programFolder)) {
        const int n = linkNumber(QFileInfo(link.path).fileName());
        // Links with no target are skipped, and so are names that are not COMn.
        if (n > 0 && !link.target.isEmpty())
            comLinks.append({n, link});
    }
    std::sort(comLinks.begin(), comLinks.end(),
              [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &[n, link] : comLinks)
        out.append(
            entryFor(portOf(link.target), QStringLiteral("COM%1").arg(n), QString::number(n)));

    // Each device by its stable name; a device with two takes the first.
    QList<SerialDeviceSource::Link> byId = source.links(source.byIdFolder());
    // Sorting by path decides which by-id name a device with two of them shows: the first in path
    // order.
    std::sort(byId.begin(), byId.end(),
              [](const auto &a, const auto &b) { return a.path < b.path; });
    QStringList named;
    for (const SerialDeviceSource::Port &port : ports) {
        const auto stable = std::find_if(byId.cbegin(), byId.cend(), [&port](const auto &link) {
            return link.target == port.device;
        });
        if (stable != byId.cend()) {
            out.append(entryFor(port, stable->path, stable->path));
            named << port.device;
        } else {
            out.append(entryFor(port, {}, comFor(port.device, programFolder, source)));
        }
    }
    // A stable name whose device the system did not report is still a device.
    for (const SerialDeviceSource::Link &link : byId) {
        // Reported ports were all listed in the pass above; named also stops a second by-id link
        // to the same unreported device from adding it twice.
        if (link.target.isEmpty() || named.contains(link.target) ||
            std::any_of(ports.cbegin(), ports.cend(),
                        [&link](const auto &p) { return p.device == link.target; }))
            continue;
        out.append(entryFor(portOf(link.target), link.path, link.path));
        named << link.target;
    }
    return out;
}

QStringList SerialDeviceList::lines(const QList<Entry> &entries)
{
    // An empty list still yields one line, so the caller always has something to show.
    if (entries.isEmpty())
        return {QStringLiteral("no serial ports found")};
    QStringList out;
    for (const Entry &entry : entries)
        out << entry.line();
    return out;
}
