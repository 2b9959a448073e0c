// The whole program from a folder with STime 10 and COM7 linked to the
// simulated panel, its scheduler driven tick by tick.
#include "PanelSimProcess.h"
#include "app/frmMain.h"
#include "panel/PanelProtocol.h"
#include "panel/SerialBytePort.h"
#include "panel/ValueText.h"
#include "panel/ui/Panel1.h"
#include "support/LoggerWindow.h"
#include "support/QtPrinters.h"
#include "support/TempProgramFolder.h"
#include "support/TestContext.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>
#include <map>

namespace {

constexpr int ReplyDeadlineMs = 5000;

TEST(MainWindowE2E, RequestsGoOutOnTheirTicksAndTheLabelsShowTheReplies)
{
    TestContext t;
    TempProgramFolder &folder = t.folder;
    folder.write(QStringLiteral("quenovars.ini"),
                 "10,\"\",\"Legend\"\r\n\"A\",\"B\",\"C\",\"D\"\r\n");
    folder.write(QStringLiteral("quenovarsPanel1.ini"), "\"7\",\"9600\",\"\",\"Sim\"\r\n");
    PanelSimProcess sim;
    // The panel's settings name port 7, and the simulator serves the folder's COM7, so the
    // SerialBytePort given folder.path() reaches it.
    ASSERT_TRUE(sim.start(folder.file(QStringLiteral("COM7")))) << qPrintable(sim.output());

    LoggerWindow logger(t.context,
                        [&folder] { return std::make_unique<SerialBytePort>(folder.path()); });
    frmMain &main = logger.main;
    logger.load();
    // The ticks are ours to give.
    main.station().scheduler().stop();
    // With STime 10, the scheduler starts 5 ticks from its first request.
    ASSERT_EQ(main.station().scheduler().TimerCount(), 5);

    // Tick number -> request expected on it.
    const std::map<int, QString> expected = {{5, "V01"},  {7, "V02"},  {9, "V03"},
                                             {11, "V04"}, {23, "V01"}, {25, "V02"},
                                             {27, "V03"}, {29, "V04"}, {41, "V01"}};
    QStringList sent;
    auto *status = main.panel1().findChild<QLabel *>(QStringLiteral("lblPoruka"));
    // Going on to tick 41 shows the cycle start over: V01 comes again 18 ticks after its first
    // request, with each request 2 ticks after the last.
    for (int tick = 1; tick <= 41; ++tick) {
        main.station().scheduler().onTick();
        const auto due = expected.find(tick);
        // Other ticks only move the scheduler on; nothing is awaited on them.
        if (due == expected.end())
            continue;
        sent << due->second;
        // Its reply comes back before the next tick.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                // The whole ordered list is compared, so an extra, missing or reordered request
                // fails on the tick it happens.
                return sim.requests() == sent &&
                       status->text() == QStringLiteral("Waiting for comm...");
            },
            ReplyDeadlineMs))
            << "tick " << tick << ": " << qPrintable(sim.requests().join(' ')) << " / "
            << qPrintable(status->text());
    }
    EXPECT_EQ(sim.requests(), sent);

    // Waits until the simulator has a last answer for each of the four values before the labels
    // are compared.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sim.lastSent().size() == 4; }, ReplyDeadlineMs));
    const QMap<int, QString> values = sim.lastSent();
    for (int k = 1; k <= 4; ++k) {
        auto *value = main.panel1().findChild<QLabel *>(QStringLiteral("lblTemp%1").arg(k));
        // Each label must show exactly what ValueText::format makes of the simulator's last answer
        // for that value.
        EXPECT_EQ(value->text(), ValueText::format(values.value(k).toFloat())) << k;
    }
    // Two complete readings reached the day's log.
    QFile log(folder.file(QStringLiteral("quenovarsLog/241203.txt")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The third cycle, begun at tick 41, has sent only V01, so it adds no line.
    EXPECT_EQ(log.readAll().count("\r\n"), 2);
}

} // namespace
