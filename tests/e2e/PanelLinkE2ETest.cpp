// The panel link over a real pseudo-terminal, with the simulated panel on the
// other end and the real serial port underneath.
#include "PanelSimProcess.h"
#include "core/ClockFormats.h"
#include "core/StatusLine.h"
#include "panel/PanelLink.h"
#include "panel/SerialBytePort.h"
#include "panel/ValueText.h"
#include "panel/ui/Panel1.h"
#include "station/ReadingScheduler.h"
#include "support/QtPrinters.h"
#include "support/TestContext.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace {

constexpr int ReplyDeadlineMs = 5000;

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

class PanelLinkE2E : public ::testing::Test
{
protected:
    // Starts the simulator as COM7 of the program folder and the panel on it.
    void start(const QStringList &simOptions = {}, const QByteArray &id = {})
    {
        m_test.folder.write(QStringLiteral("quenovarsPanel1.ini"),
                            "\"7\",\"9600\",\"" + id + "\",\"Sim\"\r\n");
        ASSERT_TRUE(m_sim.start(m_test.folder.file(QStringLiteral("COM7")), simOptions))
            << qPrintable(m_sim.output());
        makePanel();
        m_link->load();
        ASSERT_TRUE(m_panel->link().port()->isOpen()) << qPrintable(statusLabel()->toolTip());
    }

    QLabel *label(const QString &name) { return m_panel->findChild<QLabel *>(name); }
    QLabel *statusLabel() { return label(QStringLiteral("lblPoruka")); }
    QString status() { return statusLabel()->text(); }

    TestContext m_test;
    PanelSimProcess m_sim;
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

TEST_F(PanelLinkE2E, FullCycleTickByTick)
{
    start();
    ReadingScheduler scheduler(m_test.clock);
    scheduler.setSTime(10);
    QObject::connect(&scheduler, &ReadingScheduler::requestValue, m_link.get(),
                     &PanelLink::SendRequest);
    for (int tick = 0; tick < 10 + 8; ++tick) {
        const int before = int(m_sim.requests().size());
        scheduler.onTick();
        if (status() != QStringLiteral("Comm..."))
            continue;
        // A request went out: its reply arrives and fills its label.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return status() == QStringLiteral("Waiting for comm..."); }, ReplyDeadlineMs))
            << "tick " << scheduler.TimerCount() << ": " << qPrintable(status());
        EXPECT_EQ(m_sim.requests().size(), before + 1);
    }
    EXPECT_EQ(m_sim.requests(), QStringList({"V01", "V02", "V03", "V04"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_sim.lastSent().size() == 4; }, ReplyDeadlineMs));
    const QMap<int, QString> sent = m_sim.lastSent();
    for (int k = 1; k <= 4; ++k) {
        EXPECT_EQ(label(QStringLiteral("lblTemp%1").arg(k))->text(),
                  ValueText::format(sent.value(k).toFloat()))
            << k;
    }
    EXPECT_EQ(m_statusLine.status().background, PanelStatus::Receiving);
    EXPECT_FALSE(m_panel->link().protocol().TimerCom().isActive());
}

TEST_F(PanelLinkE2E, WhatThePanelSendsIsWhatIsShown)
{
    struct Case
    {
        const char *name;
        QStringList simOptions;
        QByteArray id;
        QString label; // lblTemp1 afterwards; empty for the value the sim sent
        QString status;
    };
    const Case cases[] = {
        {"reply in pieces", {"--split"}, {}, {}, "Waiting for comm..."},
        {"noise before the reply", {"--garbage"}, {}, {}, "Waiting for comm..."},
        {"late reply", {"--delay-ms", "800"}, {}, {}, "Waiting for comm..."},
        {"address A", {"--id", "A"}, "A", {}, "Waiting for comm..."},
        {"number then letters", {"--value-override", "12abc"}, {}, "12", "Waiting for comm..."},
        {"beyond single precision", {"--value-override", "1E39"}, {}, "--", "???"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PanelSimProcess sim;
        m_test.folder.write(QStringLiteral("quenovarsPanel1.ini"),
                            "\"7\",\"9600\",\"" + c.id + "\",\"Sim\"\r\n");
        ASSERT_TRUE(sim.start(m_test.folder.file(QStringLiteral("COM7")), c.simOptions));
        makePanel();
        m_link->load();
        m_link->SendRequest(1);
        EXPECT_TRUE(QTest::qWaitFor([&] { return status() == c.status; }, ReplyDeadlineMs))
            << qPrintable(status());
        ASSERT_TRUE(QTest::qWaitFor([&] { return sim.lastSent().contains(1); }, ReplyDeadlineMs));
        const QString expected =
            c.label.isEmpty() ? ValueText::format(sim.lastSent().value(1).toFloat()) : c.label;
        EXPECT_EQ(label(QStringLiteral("lblTemp1"))->text(), expected);
        m_panel.reset();
    }
}

TEST_F(PanelLinkE2E, HangUpIsAPortErrorWithoutABusyLoop)
{
    start({"--hangup-after", "1"});
    m_link->SendRequest(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return status() == QStringLiteral("COM Port Error!"); },
                                ReplyDeadlineMs))
        << qPrintable(status());
    EXPECT_EQ(m_statusLine.status().background, PanelStatus::PortError);
    EXPECT_FALSE(statusLabel()->toolTip().isEmpty());
    EXPECT_FALSE(m_panel->link().port()->isOpen());

    // With the line gone, a second of running the event loop costs next to
    // no processor time.
    const double cpuBefore = cpuSeconds();
    QElapsedTimer window;
    window.start();
    QTest::qWait(1000);
    const double cpu = cpuSeconds() - cpuBefore;
    EXPECT_LT(cpu, 0.25 * double(window.elapsed()) / 1000.0) << "cpu " << cpu << " s";

    // Later requests fail in their turn.
    m_link->SendRequest(2);
    EXPECT_EQ(status(), QStringLiteral("COM Port Error!"));
    EXPECT_FALSE(m_panel->link().protocol().TimerCom().isActive());
}

// One measuring cycle at STime 10, tick by tick. When `answered`, each
// request's reply is waited for.
void runCycle(ReadingScheduler &scheduler, const std::function<QString()> &status, bool answered)
{
    for (int tick = 0; tick < 10 + 8; ++tick) {
        scheduler.onTick();
        if (!answered || status() != QStringLiteral("Comm..."))
            continue;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return status() == QStringLiteral("Waiting for comm..."); }, ReplyDeadlineMs))
            << "tick " << scheduler.TimerCount() << ": " << qPrintable(status());
    }
}

QStringList records(const QString &logFolder)
{
    QStringList out;
    for (const QFileInfo &day : QDir(logFolder).entryInfoList(QDir::Files)) {
        QFile file(day.filePath());
        if (file.open(QIODevice::ReadOnly))
            out += QString::fromLatin1(file.readAll())
                       .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }
    return out;
}

// The adapter drops out for two cycles and comes back under the same COM7
// link (as a replug under another ttyUSB number does): readings resume by
// themselves and every reading after the return is logged.
TEST_F(PanelLinkE2E, AdapterThatDropsOutComesBackByItself)
{
    start({"--hangup-after", "4"});
    ReadingScheduler scheduler(m_test.clock);
    scheduler.setSTime(10);
    QObject::connect(&scheduler, &ReadingScheduler::requestValue, m_link.get(),
                     &PanelLink::SendRequest);
    const auto shown = [this] { return status(); };
    const QString logFolder = m_test.context.paths.logFolder();

    runCycle(scheduler, shown, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return status() == QStringLiteral("COM Port Error!"); },
                                ReplyDeadlineMs))
        << qPrintable(status());
    EXPECT_EQ(records(logFolder).size(), 1);

    // Two cycles with the device gone: the error says so, nothing is logged.
    for (int cycle = 0; cycle < 2; ++cycle)
        runCycle(scheduler, shown, false);
    EXPECT_EQ(status(), QStringLiteral("COM Port Error!"));
    EXPECT_TRUE(statusLabel()->toolTip().contains(QStringLiteral("No such device for COM 7")))
        << qPrintable(statusLabel()->toolTip());
    EXPECT_EQ(records(logFolder).size(), 1);

    // Plugged in again: a new terminal behind the same link.
    PanelSimProcess again;
    ASSERT_TRUE(again.start(m_test.folder.file(QStringLiteral("COM7"))))
        << qPrintable(again.output());
    for (int cycle = 0; cycle < 2; ++cycle)
        runCycle(scheduler, shown, true);
    EXPECT_EQ(again.requests(),
              QStringList({"V01", "V02", "V03", "V04", "V01", "V02", "V03", "V04"}));
    const QStringList logged = records(logFolder);
    ASSERT_EQ(logged.size(), 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return again.lastSent().size() == 4; }, ReplyDeadlineMs));
    const QMap<int, QString> sent = again.lastSent();
    EXPECT_TRUE(logged.last().endsWith(
        QStringLiteral(",%1,%2,%3,%4").arg(sent[1], sent[2], sent[3], sent[4])))
        << qPrintable(logged.last());
    EXPECT_TRUE(statusLabel()->toolTip().startsWith(QStringLiteral("COM7 = ")))
        << qPrintable(statusLabel()->toolTip());
}

// An adapter that enumerates after the program has started (no COM7 link
// yet, so the port cannot open, or opens some other device): once its link
// appears, the next cycles use it and their readings are logged.
TEST_F(PanelLinkE2E, AdapterThatAppearsAfterStartUpIsUsed)
{
    m_test.folder.write(QStringLiteral("quenovarsPanel1.ini"), "\"7\",\"9600\",\"\",\"Sim\"\r\n");
    makePanel();
    m_link->load();
    ReadingScheduler scheduler(m_test.clock);
    scheduler.setSTime(10);
    QObject::connect(&scheduler, &ReadingScheduler::requestValue, m_link.get(),
                     &PanelLink::SendRequest);
    const auto shown = [this] { return status(); };
    runCycle(scheduler, shown, false);

    ASSERT_TRUE(m_sim.start(m_test.folder.file(QStringLiteral("COM7"))))
        << qPrintable(m_sim.output());
    runCycle(scheduler, shown, true);
    EXPECT_EQ(m_sim.requests(), QStringList({"V01", "V02", "V03", "V04"}));
    EXPECT_EQ(records(m_test.context.paths.logFolder()).size(), 1);
    EXPECT_TRUE(statusLabel()->toolTip().startsWith(QStringLiteral("COM7 = ") +
                                                    m_test.folder.file(QStringLiteral("COM7"))))
        << qPrintable(statusLabel()->toolTip());
}

// COM7 is re-pointed to another panel while the old device stays and still
// answers (a panel swapped for another and left plugged in): from the next
// cycle every request goes to the new panel, and its readings are logged.
TEST_F(PanelLinkE2E, RePointedLinkIsFollowedWhileTheOldDeviceStays)
{
    start();
    const QString link = m_test.folder.file(QStringLiteral("COM7"));
    ReadingScheduler scheduler(m_test.clock);
    scheduler.setSTime(10);
    QObject::connect(&scheduler, &ReadingScheduler::requestValue, m_link.get(),
                     &PanelLink::SendRequest);
    const auto shown = [this] { return status(); };
    const QStringList cycle = {"V01", "V02", "V03", "V04"};
    runCycle(scheduler, shown, true);
    ASSERT_EQ(m_sim.requests(), cycle);
    const QString oldDevice = QFileInfo(link).canonicalFilePath();

    PanelSimProcess moved;
    ASSERT_TRUE(moved.start(link)) << qPrintable(moved.output());
    const QString newDevice = QFileInfo(link).canonicalFilePath();
    ASSERT_TRUE(m_sim.isRunning());
    for (int n = 0; n < 2; ++n)
        runCycle(scheduler, shown, true);
    EXPECT_EQ(moved.requests(), cycle + cycle);
    EXPECT_EQ(m_sim.requests(), cycle) << "nothing more to the old device";
    EXPECT_EQ(records(m_test.context.paths.logFolder()).size(), 3);
    // The tooltip says where the name led before.
    EXPECT_EQ(statusLabel()->toolTip(),
              QStringLiteral("COM7 = %1 -> %2\nCOM7 was %1 -> %3 until %4.")
                  .arg(link, newDevice, oldDevice, ClockFormats::hhmm(m_test.clock.now())));
}

// Two data folders whose COM7 links lead to one terminal: the second logger
// (a panel link of its own in this process, on its own folder) does not open
// it and names the first's pid and folder; the first keeps every reply. Once
// the first lets go, the second takes the device at its next cycle.
TEST_F(PanelLinkE2E, SecondFolderOnTheSameDeviceIsRefusedAndNamesTheFirst)
{
    start();
    const QString device =
        QFileInfo(m_test.folder.file(QStringLiteral("COM7"))).canonicalFilePath();
    TestContext other;
    other.folder.write(QStringLiteral("quenovarsPanel1.ini"), "\"7\",\"9600\",\"\",\"Sim\"\r\n");
    ASSERT_TRUE(QFile::link(device, other.folder.file(QStringLiteral("COM7"))));
    StatusLine otherLine;
    PanelLink second(other.context, otherLine,
                     [&other] { return std::make_unique<SerialBytePort>(other.folder.path()); });
    second.load();
    EXPECT_EQ(otherLine.status().text, QStringLiteral("COM Port Error!"));
    EXPECT_TRUE(otherLine.status().toolTip.contains(
        QStringLiteral("%1 is in use by another logger: pid %2, data folder %3.")
            .arg(device)
            .arg(QCoreApplication::applicationPid())
            .arg(m_test.folder.path())))
        << qPrintable(otherLine.status().toolTip);

    ReadingScheduler scheduler(m_test.clock);
    scheduler.setSTime(10);
    QObject::connect(&scheduler, &ReadingScheduler::requestValue, m_link.get(),
                     &PanelLink::SendRequest);
    QObject::connect(&scheduler, &ReadingScheduler::requestValue, &second, &PanelLink::SendRequest);
    runCycle(
        scheduler, [this] { return status(); }, true);
    EXPECT_EQ(m_sim.requests(), QStringList({"V01", "V02", "V03", "V04"}));
    EXPECT_EQ(records(m_test.context.paths.logFolder()).size(), 1);
    EXPECT_TRUE(records(other.context.paths.logFolder()).isEmpty());
    EXPECT_FALSE(second.port()->isOpen());

    // The first logger ends: its window, then its link.
    m_panel.reset();
    m_link.reset();
    second.SendRequest(1);
    ASSERT_TRUE(second.port()->isOpen()) << qPrintable(otherLine.status().toolTip);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return otherLine.status().text == QStringLiteral("Waiting for comm..."); },
        ReplyDeadlineMs))
        << qPrintable(otherLine.status().text);
}

// A device that chatters V04 lines nobody asked for: they are shown and
// counted, but write nothing; a requested V04 still writes its one record.
// (What a line costs is measured by bench/panel_bench.)
TEST_F(PanelLinkE2E, ChatteringDeviceWritesNothing)
{
    start({"--flood-ms", "1"});
    const QString logFolder = m_test.context.paths.logFolder();
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_panel->link().protocol().unrequested() > 200; },
                                10 * ReplyDeadlineMs));
    EXPECT_TRUE(records(logFolder).isEmpty());
    EXPECT_NE(label(QStringLiteral("lblTemp4"))->text(), QStringLiteral("--"));
    EXPECT_TRUE(statusLabel()->toolTip().contains(QStringLiteral("Unrequested replies: ")))
        << qPrintable(statusLabel()->toolTip());

    ReadingScheduler scheduler(m_test.clock);
    scheduler.setSTime(10);
    QObject::connect(&scheduler, &ReadingScheduler::requestValue, m_link.get(),
                     &PanelLink::SendRequest);
    runCycle(
        scheduler, [this] { return status(); }, true);
    QTest::qWait(200);
    EXPECT_EQ(records(logFolder).size(), 1);
}

TEST_F(PanelLinkE2E, SilentPanelTimesOut)
{
    start({"--silent"});
    QElapsedTimer elapsed;
    elapsed.start();
    m_link->SendRequest(3);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return status() == QStringLiteral("CommError: No response!!!"); }, 3000 + 2000));
    EXPECT_GE(elapsed.elapsed(), 2900);
    EXPECT_EQ(m_statusLine.status().background, PanelStatus::NoResponse);
    EXPECT_EQ(m_sim.requests(), QStringList({"V03"}));
}

} // namespace
