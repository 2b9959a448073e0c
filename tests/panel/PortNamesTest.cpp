/*
 * Tests PortNames as plain functions. portText turns the COM text into a port, or an error reason;
 * device maps a port to a device path; fallsBack says whether that device was found only by
 * number; baudRate reads the baud text. Passing an exists lambda over a set of paths lets the
 * device lookups run without touching the filesystem. The one exception uses a real symbolic link
 * in a temporary folder.
 */
#include "panel/PortNames.h"
#include "support/QtPrinters.h"
#include "support/TempProgramFolder.h"

#include <QFile>
#include <QSet>
#include <gtest/gtest.h>

namespace {

TEST(PortNames, ComTextToPortText)
{
    struct Case
    {
        const char *com;
        const char *port; // empty when it is a port error
    };
    // Text is trimmed and read as a number, then rounded: halves go to the even neighbour here, so
    // "2.5" gives 2, "3.5" gives 4 and "1e1" gives 10. Only 1 to 32767 pass. A device path is
    // passed through unchanged, but "/dev/" alone and "COM3" fail.
    const Case cases[] = {
        {"1", "1"},
        {" 7 ", "7"},
        {"2.5", "2"},
        {"3.5", "4"},
        {"1e1", "10"},
        {"32767", "32767"},
        {"32768", ""},
        {"0", ""},
        {"-1", ""},
        {"abc", ""},
        {"", ""},
        {"3x", ""},
        {"/dev/ttyUSB3", "/dev/ttyUSB3"},
        {"/dev/", ""},
        {"COM3", ""},
    };
    for (const Case &c : cases) {
        const PortNames::Choice choice = PortNames::portText(QString::fromLatin1(c.com));
        EXPECT_EQ(choice.value, QString::fromLatin1(c.port)) << c.com;
        // The reason is empty exactly when the choice is ok.
        EXPECT_EQ(choice.reason.isEmpty(), choice.ok()) << c.com;
    }
}

TEST(PortNames, PortNumberToDevice)
{
    const QString folder = QStringLiteral("/opt/quenovars");
    struct Case
    {
        const char *port;
        QSet<QString> present;
        QString device; // empty when none is found
    };
    // The search order is the folder's COM<n> link, then ttyUSB, ttyACM and ttyS with n-1. For
    // port 3 that means ttyS2, and for port 1, ttyUSB0 wins over ttyACM0 and ttyS0.
    const Case cases[] = {
        {"7", {"/opt/quenovars/COM7", "/dev/ttyUSB6", "/dev/ttyS6"}, "/opt/quenovars/COM7"},
        {"1", {"/dev/ttyUSB0", "/dev/ttyACM0", "/dev/ttyS0"}, "/dev/ttyUSB0"},
        {"2", {"/dev/ttyACM1", "/dev/ttyS1", "/dev/ttyUSB0"}, "/dev/ttyACM1"},
        {"3", {"/dev/ttyS2", "/dev/ttyUSB3"}, "/dev/ttyS2"},
        {"/dev/ttyUSB9", {}, "/dev/ttyUSB9"},
        {"4", {"/dev/ttyS0"}, {}},
    };
    for (const Case &c : cases) {
        // The lookup consults only this case's set of present paths.
        const auto exists = [&](const QString &path) { return c.present.contains(path); };
        const PortNames::Choice choice =
            PortNames::device(QString::fromLatin1(c.port), folder, exists);
        EXPECT_EQ(choice.value, c.device) << c.port;
        if (!choice.ok()) {
            // For port 4 with nothing found, the reason lists the folder's COM4 link and the last
            // /dev candidate, ttyS3.
            EXPECT_TRUE(choice.reason.contains(QStringLiteral("/opt/quenovars/COM4")));
            EXPECT_TRUE(choice.reason.contains(QStringLiteral("/dev/ttyS3")));
        }
    }
}

// Only a device the number finds for want of the operator's link is one it
// falls back to; the link itself, or a device path given as COM, never is.
TEST(PortNames, ADeviceFoundForWantOfTheLinkIsAFallBack)
{
    const QString folder = QStringLiteral("/opt/quenovars");
    struct Case
    {
        const char *port;
        QSet<QString> present;
        bool fallsBack;
    };
    // fallsBack is true only when the folder has no COM link and a /dev device is found by number.
    // It is false when the link exists, when nothing is found, or when a device path is given.
    const Case cases[] = {
        {"1", {"/opt/quenovars/COM1", "/dev/ttyUSB0", "/dev/ttyS0"}, false},
        {"1", {"/dev/ttyUSB0", "/dev/ttyS0"}, true},
        {"1", {"/dev/ttyS0"}, true},
        {"12", {"/opt/quenovars/COM12"}, false},
        {"1", {}, false},
        {"/dev/ttyS0", {"/dev/ttyS0"}, false},
    };
    for (const Case &c : cases) {
        const auto exists = [&](const QString &path) { return c.present.contains(path); };
        EXPECT_EQ(PortNames::fallsBack(QString::fromLatin1(c.port), folder, exists), c.fallsBack)
            << c.port << " with " << c.present.size() << " present";
    }
}

TEST(PortNames, ALinkWhoseDeviceIsGoneStillNamesThePort)
{
    TempProgramFolder folder;
    // The link points at a target that does not exist, yet device, called without a predicate,
    // still returns the link. So the presence of the link itself decides.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/pts/no-such-terminal"), folder.file("COM9")));
    EXPECT_EQ(PortNames::device(QStringLiteral("9"), folder.path()).value, folder.file("COM9"));
}

TEST(PortNames, BaudRates)
{
    struct Case
    {
        const char *baud;
        std::optional<qint32> rate;
    };
    // Only positive integers, with blanks around them allowed, pass. Zero, negatives, "9600.0",
    // trailing letters, empty text and values past the qint32 range all give no rate.
    const Case cases[] = {
        {"9600", 9600},      {" 19200 ", 19200},       {"115200", 115200},
        {"0", std::nullopt}, {"-9600", std::nullopt},  {"96a", std::nullopt},
        {"", std::nullopt},  {"9600.0", std::nullopt}, {"99999999999", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PortNames::baudRate(QString::fromLatin1(c.baud)), c.rate) << c.baud;
}

} // namespace
