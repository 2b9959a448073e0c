// The real serial port over pseudo-terminals that the test makes itself: what
// the port remembers of the device it opened, and the lock that keeps a
// second logger off that device.
#include "panel/SerialBytePort.h"
#include "panel/DeviceLock.h"
#include "support/TempProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

namespace {

// The far end of a pseudo-terminal; its device exists while this lives.
class Terminal
{
public:
    Terminal() : m_fd(::posix_openpt(O_RDWR | O_NOCTTY))
    {
        if (m_fd >= 0 && ::grantpt(m_fd) == 0 && ::unlockpt(m_fd) == 0)
            m_device = QString::fromLocal8Bit(::ptsname(m_fd));
    }
    ~Terminal()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Terminal(const Terminal &) = delete;
    Terminal &operator=(const Terminal &) = delete;

    QString device() const { return m_device; }

private:
    int m_fd;
    QString m_device;
};

void linkAs(const QString &target, const QString &link)
{
    QFile::remove(link);
    ASSERT_TRUE(QFile::link(target, link)) << qPrintable(link);
}

// The port keeps naming the device it opened; an open again takes what the
// link leads to then.
TEST(SerialBytePort, RemembersTheDeviceItOpenedWhateverTheLinkDoesAfterwards)
{
    struct Case
    {
        const char *name;
        std::function<void(const QString &link, const Terminal &other)> change;
        bool leadsElsewhere;
    };
    const Case cases[] = {
        {"left alone", [](const QString &, const Terminal &) {}, false},
        {"re-pointed, old device still there",
         [](const QString &link, const Terminal &other) { linkAs(other.device(), link); }, true},
        {"removed", [](const QString &link, const Terminal &) { QFile::remove(link); }, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempProgramFolder folder;
        const Terminal first;
        const Terminal second;
        ASSERT_FALSE(first.device().isEmpty());
        const QString link = folder.file(QStringLiteral("COM7"));
        linkAs(first.device(), link);
        SerialBytePort port(folder.path());
        const Outcome opened = port.open(QStringLiteral("7"), QStringLiteral("9600"));
        ASSERT_TRUE(opened.ok) << qPrintable(opened.reason);
        const QString atOpen = link + QStringLiteral(" -> ") + first.device();
        EXPECT_EQ(port.device(), atOpen);

        c.change(link, second);
        EXPECT_EQ(port.device(), atOpen);
        EXPECT_EQ(port.deviceFor(QStringLiteral("7")) != atOpen, c.leadsElsewhere)
            << qPrintable(port.deviceFor(QStringLiteral("7")));
        if (c.leadsElsewhere && QFileInfo::exists(link)) {
            ASSERT_TRUE(port.open(QStringLiteral("7"), QStringLiteral("9600")).ok);
            EXPECT_EQ(port.device(), link + QStringLiteral(" -> ") + second.device());
        }
    }
}

// The device opened is gone once its node is: an adapter pulled out.
TEST(SerialBytePort, KnowsWhenTheDeviceItOpenedHasLeft)
{
    TempProgramFolder folder;
    auto terminal = std::make_unique<Terminal>();
    ASSERT_FALSE(terminal->device().isEmpty());
    linkAs(terminal->device(), folder.file(QStringLiteral("COM7")));
    SerialBytePort port(folder.path());
    EXPECT_FALSE(port.deviceGone()) << "nothing opened yet";
    ASSERT_TRUE(port.open(QStringLiteral("7"), QStringLiteral("9600")).ok);
    EXPECT_FALSE(port.deviceGone());
    EXPECT_FALSE(port.fallsBack(QStringLiteral("7"))) << "the operator's link";

    terminal.reset();
    EXPECT_TRUE(port.deviceGone());
}

// A port whose device left says so, from the device it opened: not from the
// serial port's short name for it ("pts/3", "ttyUSB0"), which would be looked
// for in whatever folder the program was started in.
TEST(SerialBytePort, ALostDeviceIsToldByTheDeviceItOpened)
{
    TempProgramFolder folder;
    auto terminal = std::make_unique<Terminal>();
    ASSERT_TRUE(terminal->device().startsWith(QStringLiteral("/dev/")));
    linkAs(terminal->device(), folder.file(QStringLiteral("COM7")));
    SerialBytePort port(folder.path());
    ASSERT_TRUE(port.open(QStringLiteral("7"), QStringLiteral("9600")).ok);
    QSignalSpy lost(&port, &BytePort::lost);

    // The program started in a folder that holds that short name.
    QTemporaryDir start;
    const QString shortName = terminal->device().mid(5);
    ASSERT_TRUE(QDir(start.path()).mkpath(QFileInfo(shortName).path()));
    QFile stray(start.filePath(shortName));
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    stray.close();
    const QString startedIn = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(start.path()));

    terminal.reset(); // the adapter pulled out
    const bool heard = lost.wait(5000);
    QDir::setCurrent(startedIn);
    ASSERT_TRUE(heard);
    const QString reason = lost.at(0).at(0).toString();
    EXPECT_TRUE(reason.contains(QStringLiteral("is gone: the adapter was unplugged or reset")))
        << qPrintable(reason);
}

// Two data folders whose links lead to one device: the second port does not
// open it and names the logger that has it, until that one lets go.
TEST(SerialBytePort, SecondFolderOnOneDeviceIsRefusedUntilTheFirstLetsGo)
{
    const Terminal terminal;
    TempProgramFolder first;
    TempProgramFolder second;
    linkAs(terminal.device(), first.file(QStringLiteral("COM1")));
    linkAs(terminal.device(), second.file(QStringLiteral("COM3")));
    SerialBytePort holder(first.path());
    SerialBytePort other(second.path());

    ASSERT_TRUE(holder.open(QStringLiteral("1"), QStringLiteral("9600")).ok);
    const Outcome refused = other.open(QStringLiteral("3"), QStringLiteral("9600"));
    EXPECT_FALSE(refused.ok);
    EXPECT_FALSE(other.isOpen());
    EXPECT_EQ(refused.reason, QStringLiteral("%1 is in use by another logger: pid %2, data "
                                             "folder %3.")
                                  .arg(terminal.device())
                                  .arg(QCoreApplication::applicationPid())
                                  .arg(first.path()));
    // By its own path the device is just as taken.
    EXPECT_FALSE(other.open(terminal.device(), QStringLiteral("9600")).ok);

    holder.close();
    const Outcome taken = other.open(QStringLiteral("3"), QStringLiteral("9600"));
    EXPECT_TRUE(taken.ok) << qPrintable(taken.reason);
    EXPECT_FALSE(holder.open(QStringLiteral("1"), QStringLiteral("9600")).ok);
}

TEST(DeviceLock, OneHolderPerDeviceAndNoneLeftBehind)
{
    const QTemporaryDir locks;
    const QString a = QStringLiteral("/dev/serial/a");
    const QString b = QStringLiteral("/dev/serial_a"); // one name, were slashes flattened
    DeviceLock first(locks.path());
    DeviceLock second(locks.path());

    ASSERT_TRUE(first.take(a, QStringLiteral("/srv/one")).ok);
    EXPECT_EQ(second.take(a, QStringLiteral("/srv/two")).reason,
              QStringLiteral("/dev/serial/a is in use by another logger: pid %1, data folder "
                             "/srv/one.")
                  .arg(QCoreApplication::applicationPid()));
    EXPECT_FALSE(second.held());
    EXPECT_TRUE(second.take(b, QStringLiteral("/srv/two")).ok) << "another device";

    // Taking another device lets go of the first.
    ASSERT_TRUE(first.take(QStringLiteral("/dev/ttyACM0"), QStringLiteral("/srv/one")).ok);
    EXPECT_TRUE(second.take(a, QStringLiteral("/srv/two")).ok);

    first.release();
    second.release();
    EXPECT_TRUE(QDir(locks.path()).isEmpty()) << "released locks leave no file";
}

// A file left by a holder that was killed locks nothing: only a living
// holder's open file does.
TEST(DeviceLock, FileOfAKilledHolderIsTakenOver)
{
    const QTemporaryDir locks;
    DeviceLock lock(locks.path());
    const QString device = QStringLiteral("/dev/ttyUSB0");
    QFile left(lock.pathFor(device));
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    left.write("999999\n/srv/gone\n");
    left.close();

    ASSERT_TRUE(lock.take(device, QStringLiteral("/srv/now")).ok);
    QFile now(lock.pathFor(device));
    ASSERT_TRUE(now.open(QIODevice::ReadOnly));
    EXPECT_EQ(now.readAll(), QByteArray::number(QCoreApplication::applicationPid()) +
                                 QByteArrayLiteral("\n/srv/now\n"));
}

} // namespace
