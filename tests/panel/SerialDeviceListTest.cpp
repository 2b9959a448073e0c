/*
 * Checks how SerialDeviceList::read merges three sources into one list of entries: the ports a
 * device source reports, the stable-name links in its by-id folder, and the COMn links in a data
 * folder. Each entry carries the value that choosing it puts into com. The table test feeds a
 * FixedSerialDevices, whose linkFolders map a folder to its links, so the merge rules show without
 * a real system. lines() and text() are checked on entries built by hand. The last test runs
 * SystemSerialDevices on a temporary folder laid out like /dev, with real links.
 */
#include "panel/SerialDeviceList.h"
#include "panel/SystemSerialDevices.h"
#include "support/FixedSerialDevices.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// A failing case names the entries it got.
inline void PrintTo(const SerialDeviceList::Entry &e, std::ostream *os)
{
    // Six fields in Entry's brace order, joined by '|', so gtest prints readable entries when two
    // lists differ.
    const QStringList fields{e.stableName,   e.device,       e.description,
                             e.manufacturer, e.serialNumber, e.com};
    *os << fields.join(QLatin1Char('|')).toStdString();
}

namespace {

using Entry = SerialDeviceList::Entry;
using Port = SerialDeviceSource::Port;
using Link = SerialDeviceSource::Link;

const QString Folder = QStringLiteral("/opt/q");
const QString ById = QStringLiteral("/dev/serial/by-id/");
const QString Ftdi = ById + QStringLiteral("usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0");
// Port fields are device, description, manufacturer and serial number, the order entry() copies
// them in.
const Port Usb0{QStringLiteral("/dev/ttyUSB0"), QStringLiteral("FT232R USB UART"),
                QStringLiteral("FTDI"), QStringLiteral("A1B2C3")};
const Port Usb1{QStringLiteral("/dev/ttyUSB1"), QStringLiteral("CP2102"), QStringLiteral("Silabs"),
                QStringLiteral("0001")};
// A port the system reports with no description, manufacturer or serial number.
const Port S0{QStringLiteral("/dev/ttyS0"), {}, {}, {}};

// Stable name and com come from the caller, the other four fields from the port.
Entry entry(const Port &port, const QString &stable, const QString &com)
{
    return {stable, port.device, port.description, port.manufacturer, port.serialNumber, com};
}

// A device the system tells nothing more about.
Entry bare(const QString &stable, const QString &device, const QString &com)
{
    return {stable, device, {}, {}, {}, com};
}

TEST(SerialDeviceList, WhatIsListedAndWhatChoosingItPutsInCom)
{
    // Each Link pairs a link's path with its target; an empty target stands for a dangling link.
    struct Case
    {
        const char *name;
        QList<Port> ports;
        QList<Link> byId;
        QList<Link> folder;
        QList<Entry> expected;
    };
    // A port without a stable name gets one more than its device's number, so ttyUSB1 gives "2"
    // and ttyS0 gives "1". When that number would find an adapter first (ttyUSB0 for "1"), or a
    // COM link already holds it, the port gets its device path instead. COM links come before
    // ports and sort as numbers, so COM2 precedes COM10. Of two stable names for one adapter, the
    // one sorting first, usb-a, wins.
    const Case cases[] = {
        {"nothing", {}, {}, {}, {}},
        {"an adapter with its stable name: chosen by that name",
         {Usb0},
         {{Ftdi, Usb0.device}},
         {},
         {entry(Usb0, Ftdi, Ftdi)}},
        {"an adapter without one: its number",
         {Usb1},
         {},
         {},
         {entry(Usb1, {}, QStringLiteral("2"))}},
        {"a built-in port that its number finds",
         {S0},
         {},
         {},
         {entry(S0, {}, QStringLiteral("1"))}},
        {"a built-in port whose number finds an adapter first: its path",
         {S0, Usb0},
         {},
         {},
         {entry(S0, {}, S0.device), entry(Usb0, {}, QStringLiteral("1"))}},
        {"a built-in port whose number a COM link takes: its path",
         {S0},
         {},
         {{Folder + QStringLiteral("/COM1"), QStringLiteral("/dev/pts/3")}},
         {bare(QStringLiteral("COM1"), QStringLiteral("/dev/pts/3"), QStringLiteral("1")),
          entry(S0, {}, S0.device)}},
        {"COM links first, by number; a dangling one and other names are left out",
         {},
         {},
         {{Folder + QStringLiteral("/COM10"), QStringLiteral("/dev/pts/7")},
          {Folder + QStringLiteral("/COM2"), QStringLiteral("/dev/pts/3")},
          {Folder + QStringLiteral("/COM3"), QString()},
          {Folder + QStringLiteral("/COM0"), QStringLiteral("/dev/pts/4")},
          {Folder + QStringLiteral("/panel"), QStringLiteral("/dev/pts/5")}},
         {bare(QStringLiteral("COM2"), QStringLiteral("/dev/pts/3"), QStringLiteral("2")),
          bare(QStringLiteral("COM10"), QStringLiteral("/dev/pts/7"), QStringLiteral("10"))}},
        {"a COM link to an adapter: both, the link with the adapter's description",
         {Usb0},
         {{Ftdi, Usb0.device}},
         {{Folder + QStringLiteral("/COM3"), Usb0.device}},
         {entry(Usb0, QStringLiteral("COM3"), QStringLiteral("3")), entry(Usb0, Ftdi, Ftdi)}},
        {"two stable names for one adapter: the first; one whose device was not reported",
         {Usb0},
         {{ById + QStringLiteral("usb-z"), Usb0.device},
          {ById + QStringLiteral("usb-a"), Usb0.device},
          {ById + QStringLiteral("usb-b"), QStringLiteral("/dev/ttyACM0")},
          {ById + QStringLiteral("usb-gone"), QString()}},
         {},
         {entry(Usb0, ById + QStringLiteral("usb-a"), ById + QStringLiteral("usb-a")),
          bare(ById + QStringLiteral("usb-b"), QStringLiteral("/dev/ttyACM0"),
               ById + QStringLiteral("usb-b"))}},
    };
    // Each case gets a fresh machine, so links from one case never reach the next.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FixedSerialDevices machine;
        machine.portList = c.ports;
        // Stable names go under the folder the machine itself names as by-id; COM links go under
        // Folder, the folder read() is told to search.
        machine.linkFolders[machine.byIdFolder()] = c.byId;
        machine.linkFolders[Folder] = c.folder;
        // Comparing the two lists checks their order as well as their entries.
        EXPECT_EQ(SerialDeviceList::read(machine, Folder), c.expected);
    }
}

TEST(SerialDeviceList, LinesNameEachDeviceOnceWithItsFiveFields)
{
    const QList<Entry> entries = {
        entry(Usb0, Ftdi, Ftdi),
        bare(QStringLiteral("COM3"), QStringLiteral("/dev/pts/3"), QStringLiteral("3"))};
    // Each entry gives five tab-separated fields: stable name, device, description, manufacturer
    // and serial number. An empty field shows as "-", and com is not among them.
    EXPECT_EQ(SerialDeviceList::lines(entries),
              (QStringList{Ftdi + QStringLiteral("\t/dev/ttyUSB0\tFT232R USB UART\tFTDI\tA1B2C3"),
                           QStringLiteral("COM3\t/dev/pts/3\t-\t-\t-")}));
    // An empty list still yields one line, so the output is never blank.
    EXPECT_EQ(SerialDeviceList::lines({}), QStringList{QStringLiteral("no serial ports found")});

    // In the editor: the stable name without its folder, then the device.
    EXPECT_EQ(entries[0].text(), QStringLiteral("usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0 -> "
                                                "/dev/ttyUSB0 (FT232R USB UART, FTDI, A1B2C3)"));
    // With nothing known but the device, text() leaves out the parentheses.
    EXPECT_EQ(entries[1].text(), QStringLiteral("COM3 -> /dev/pts/3"));
}

// A folder standing in for /dev: its tty devices, its stable names followed
// through relative links, and the data folder's COMn links.
TEST(SystemSerialDevices, ReadsAFolderStandingInForDev)
{
    QTemporaryDir root;
    const QDir dir(root.path());
    ASSERT_TRUE(dir.mkpath(QStringLiteral("dev/serial/by-id")));
    ASSERT_TRUE(dir.mkpath(QStringLiteral("data")));
    // dev/null and dev/tty are made as well, but neither appears in any expected entry.
    for (const char *name : {"dev/ttyUSB0", "dev/ttyS0", "dev/null", "dev/tty"}) {
        QFile file(dir.filePath(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString stable = dir.filePath(QStringLiteral("dev/serial/by-id/usb-FTDI-port0"));
    // A relative target, resolved against the link's own folder, so the entry names dev/ttyUSB0
    // itself.
    ASSERT_TRUE(QFile::link(QStringLiteral("../../ttyUSB0"), stable));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("dev/ttyS0")),
                            dir.filePath(QStringLiteral("data/COM4"))));

    const SystemSerialDevices machine(dir.filePath(QStringLiteral("dev")));
    const QString usb0 = dir.filePath(QStringLiteral("dev/ttyUSB0"));
    const QString s0 = dir.filePath(QStringLiteral("dev/ttyS0"));
    // COM4 comes first. The number 1 of ttyS0 would find ttyUSB0 first, so ttyS0 is chosen by its
    // path. Plain files give no description, hence every entry is bare.
    const QList<Entry> expected = {
        bare(QStringLiteral("COM4"), s0, QStringLiteral("4")),
        bare({}, s0, s0),
        bare(stable, usb0, stable),
    };
    EXPECT_EQ(SerialDeviceList::read(machine, dir.filePath(QStringLiteral("data"))), expected);
    // The by-id folder is among the paths the source watches.
    EXPECT_TRUE(machine.watched().contains(machine.byIdFolder()));
}

} // namespace
