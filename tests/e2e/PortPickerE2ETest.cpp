// The panel editor's list of ports and its Test over real pseudo-terminals
// with the simulated panel, and --list-ports of the real program on the same
// machine.
#include "PanelSimProcess.h"
#include "core/StatusLine.h"
#include "panel/PanelLink.h"
#include "panel/SerialBytePort.h"
#include "panel/SystemSerialDevices.h"
#include "panel/ui/Panel1.h"
#include "support/QtPrinters.h"
#include "support/TestContext.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Longer than the reply timeout, for a busy machine.
constexpr int TestDeadlineMs = 8000;

class PortPickerE2E : public ::testing::Test
{
protected:
    // The logger runs on COM7, which nothing answers unless a test links it.
    void startLogger(const QByteArray &com = "7")
    {
        m_test.folder.write(QStringLiteral("quenovarsPanel1.ini"),
                            "\"" + com + "\",\"9600\",\"\",\"Sim\"\r\n");
        makePanel();
        m_panel->setDeviceSource(std::make_unique<SystemSerialDevices>(m_dev.path()));
        m_link->load();
        m_panel->showEditor();
    }

    template <typename W> W *child(const char *name)
    {
        return m_panel->findChild<W *>(QLatin1String(name));
    }
    QString testText() { return child<QLabel>("lblTest")->text(); }

    // Clicks Test with COM, ID as given and waits for its answer.
    QString test(const QString &com, const QString &id = {})
    {
        child<QLineEdit>("txtCom")->setText(com);
        child<QLineEdit>("txtID")->setText(id);
        auto *button = child<QPushButton>("cmdTest");
        button->click();
        // While it asks, the button says so (and keeps the focus).
        EXPECT_TRUE(QTest::qWaitFor([&] { return button->text() == QStringLiteral("Test"); },
                                    TestDeadlineMs));
        return testText();
    }

    QString link(const QString &name) const { return m_test.folder.file(name); }

    TestContext m_test;
    QTemporaryDir m_dev; // stands in for /dev: no adapters
    StatusLine m_statusLine;
    std::unique_ptr<PanelLink> m_link;
    std::unique_ptr<Panel1> m_panel;

    // The logger's link on the folder's ports, and the window that shows it.
    void makePanel()
    {
        m_panel.reset();
        const PortFactory makePort = [this] {
            return std::make_unique<SerialBytePort>(m_test.folder.path());
        };
        m_link = std::make_unique<PanelLink>(m_test.context, m_statusLine, makePort);
        m_panel = std::make_unique<Panel1>(m_test.context, m_statusLine, *m_link, makePort);
    }
};

TEST_F(PortPickerE2E, TestShowsTheReplyOrWhyThereIsNone)
{
    struct Case
    {
        const char *name;
        QStringList simOptions;
        QString typedId;
        QString expectedStart; // the answer, up to the device
        bool answered;
    };
    const Case cases[] = {
        {"a panel that answers", {}, {}, QStringLiteral("V01="), true},
        {"a panel with that address",
         {QStringLiteral("--id"), QStringLiteral("B")},
         QStringLiteral("B"),
         QStringLiteral("BV01="),
         true},
        {"a panel that never answers",
         {QStringLiteral("--silent")},
         {},
         QStringLiteral("No reply to V01 from "),
         false},
        {"a panel of another address, chattering",
         {QStringLiteral("--id"), QStringLiteral("B"), QStringLiteral("--flood-ms"),
          QStringLiteral("200")},
         {},
         QStringLiteral("/dev/pts/"),
         false},
    };
    startLogger();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PanelSimProcess sim;
        ASSERT_TRUE(sim.start(link(QStringLiteral("COM3")), c.simOptions))
            << qPrintable(sim.output());
        const QString pty = QFileInfo(link(QStringLiteral("COM3"))).canonicalFilePath();
        const QString answer = test(QStringLiteral("3"), c.typedId);
        EXPECT_TRUE(answer.startsWith(c.expectedStart)) << qPrintable(answer);
        EXPECT_TRUE(answer.contains(pty)) << qPrintable(answer);
        EXPECT_EQ(sim.requests(), QStringList{c.typedId + QStringLiteral("V01")});
        if (c.answered) {
            EXPECT_TRUE(answer.startsWith(c.typedId + QStringLiteral("V01=") + sim.lastSent()[1] +
                                          QStringLiteral(" from ")))
                << qPrintable(answer);
        } else {
            EXPECT_TRUE(answer.contains(QStringLiteral("within 3 s"))) << qPrintable(answer);
        }
        EXPECT_EQ(answer.contains(QStringLiteral("sent something")),
                  c.simOptions.contains(QStringLiteral("--flood-ms")))
            << qPrintable(answer);
        QFile::remove(link(QStringLiteral("COM3")));
    }
    // The logger's own port was never touched: still not open on COM7.
    EXPECT_FALSE(m_panel->link().port()->isOpen());

    // No device at all: the reason, at once.
    EXPECT_TRUE(test(QStringLiteral("9")).startsWith(QStringLiteral("No such device for COM 9")))
        << qPrintable(testText());
}

// The logger's own device, under any name, is not asked again: a reply to
// the test would be a reading the logger does not get.
TEST_F(PortPickerE2E, TheLoggersOwnDeviceIsNotAskedUnderAnyName)
{
    PanelSimProcess sim;
    ASSERT_TRUE(sim.start(link(QStringLiteral("COM7")))) << qPrintable(sim.output());
    ASSERT_TRUE(QFile::link(link(QStringLiteral("COM7")), link(QStringLiteral("COM5"))));
    startLogger();
    ASSERT_TRUE(m_panel->link().port()->isOpen());
    const QString pty = QFileInfo(link(QStringLiteral("COM7"))).canonicalFilePath();
    for (const QString &com : {QStringLiteral("7"), QStringLiteral("5"), pty}) {
        SCOPED_TRACE(qPrintable(com));
        EXPECT_TRUE(test(com).contains(QStringLiteral("is the port this logger reads")))
            << qPrintable(testText());
    }
    EXPECT_TRUE(sim.requests().isEmpty()) << qPrintable(sim.requests().join(' '));
    EXPECT_TRUE(m_panel->link().port()->isOpen());
}

// --list-ports and the editor's list read the same machine alike; choosing
// the pseudo-terminal's link and Save-Close keep its number.
TEST_F(PortPickerE2E, ListPortsAndTheEditorAgree)
{
    QDir dev(m_dev.path());
    ASSERT_TRUE(dev.mkpath(QStringLiteral("serial/by-id")));
    for (const char *name : {"ttyUSB0", "ttyS0"}) {
        QFile file(dev.filePath(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QFile::link(QStringLiteral("../../ttyUSB0"),
                            dev.filePath(QStringLiteral("serial/by-id/usb-FTDI-if00-port0"))));
    PanelSimProcess sim;
    ASSERT_TRUE(sim.start(link(QStringLiteral("COM3")))) << qPrintable(sim.output());
    startLogger();

    auto listed = [&] {
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QN_DEV_DIR"), m_dev.path());
        program.setProcessEnvironment(env);
        program.start(
            QStringLiteral(QUENOVARS_PATH),
            {QStringLiteral("--list-ports"), QStringLiteral("--data-dir"), m_test.folder.path()});
        EXPECT_TRUE(program.waitForFinished(20000));
        EXPECT_EQ(program.exitCode(), 0);
        return QString::fromLocal8Bit(program.readAllStandardOutput())
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    };
    auto shown = [&] {
        auto *list = child<QComboBox>("cboPorts");
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->itemData(i, Qt::ToolTipRole)
                       .toString()
                       .replace(QLatin1Char('\n'), QLatin1Char('\t'));
        return out;
    };
    const QStringList lines = listed();
    ASSERT_EQ(lines.size(), 3) << qPrintable(lines.join('\n'));
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("COM3\t/dev/pts/"))) << qPrintable(lines[0]);
    EXPECT_EQ(shown(), lines);

    // Choosing the link, then Save-Close: the logger opens it by its number.
    auto *list = child<QComboBox>("cboPorts");
    emit list->activated(0);
    child<QPushButton>("C_SetExit")->click();
    EXPECT_EQ(m_test.folder.read(QStringLiteral("quenovarsPanel1.ini")),
              QByteArray("\"3\",\"9600\",\"\",\"Sim\"\r\n"));
    EXPECT_TRUE(m_panel->link().port()->isOpen());

    // Nothing at all.
    QFile::remove(link(QStringLiteral("COM3")));
    ASSERT_TRUE(dev.removeRecursively());
    ASSERT_TRUE(QDir().mkpath(m_dev.path()));
    EXPECT_EQ(listed(), QStringList{QStringLiteral("no serial ports found")});
    m_panel->showEditor();
    EXPECT_TRUE(shown().isEmpty());
}

} // namespace
