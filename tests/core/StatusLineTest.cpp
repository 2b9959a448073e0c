#include "core/StatusLine.h"
#include "support/ManualClock.h"
#include "support/QtPrinters.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Keys as the program's parts name theirs, and the order in which the
// program has its status line read them.
namespace Detail {
const StatusKey Port{QStringLiteral("port")};
const StatusKey Unrequested{QStringLiteral("unrequested")};
const StatusKey Log{QStringLiteral("set aside")};
const StatusKey Mqtt{QStringLiteral("broker")};
const StatusKey AutoPrint{QStringLiteral("ran ahead")};
} // namespace Detail
namespace Held {
const StatusKey Log{QStringLiteral("log")};
const StatusKey PanelSettings{QStringLiteral("panel settings")};
} // namespace Held

class OrderedLine : public StatusLine
{
public:
    OrderedLine()
    {
        setOrder({Detail::Port, Exchange, Detail::Unrequested, Detail::Log, Held::Log,
                  Held::PanelSettings, Detail::Mqtt, Detail::AutoPrint});
    }
};

// Every part of the tooltip, reported in an order unlike the one shown: the
// operator always reads the port first and the daily print's note last.
TEST(StatusLine, TheTooltipReadsInOneOrderWhoeverReportedFirst)
{
    OrderedLine line;
    StatusReports &reports = line;
    reports.setDetail(Detail::AutoPrint, QStringLiteral("Auto-print: the clock had run ahead"));
    reports.setDetail(Detail::Mqtt, QStringLiteral("MQTT: down since 09:07: refused\nMQTT: 3 "
                                                   "readings dropped, the outbox was full"));
    reports.setHeldProblem(Held::PanelSettings, QStringLiteral("Panel settings not saved!"),
                           QStringLiteral("/q/quenovarsPanel1.ini: read-only"));
    reports.setDetail(Detail::Unrequested, QStringLiteral("Unrequested replies: 2"));
    reports.setHeldProblem(Held::Log, QStringLiteral("Log not written!"),
                           QStringLiteral("/q/241203.txt: disk full"));
    line.set(QStringLiteral("COM Port Error!"), PanelStatus::PortError,
             QStringLiteral("No such device\nFailing since 09:07."));
    reports.setDetail(Detail::Port, QStringLiteral("COM1: not open"));
    reports.setDetail(Detail::Log, QStringLiteral("A torn record was set aside."));

    const PanelStatus shown = line.shownStatus();
    EXPECT_EQ(shown.toolTip, QStringLiteral("COM1: not open\n"
                                            "No such device\nFailing since 09:07.\n"
                                            "Unrequested replies: 2\n"
                                            "A torn record was set aside.\n"
                                            "/q/241203.txt: disk full\n"
                                            "/q/quenovarsPanel1.ini: read-only\n"
                                            "MQTT: down since 09:07: refused\n"
                                            "MQTT: 3 readings dropped, the outbox was full\n"
                                            "Auto-print: the clock had run ahead"));
    EXPECT_EQ(shown.text, QStringLiteral("COM Port Error!  |  Log not written!  |  Panel "
                                         "settings not saved!"));
    // The exchange's own status is kept apart from what others added.
    EXPECT_EQ(line.status().text, QStringLiteral("COM Port Error!"));
    EXPECT_EQ(line.status().toolTip, QStringLiteral("No such device\nFailing since 09:07."));
}

// A part the order does not know yet (a new room's note, a second panel)
// still reads, after the known ones, in the order the parts first spoke: a
// note that goes and comes back keeps its place.
TEST(StatusLine, KeysTheOrderDoesNotNameFollowTheNamedOnesAsTheyFirstCame)
{
    const StatusKey calibration{QStringLiteral("calibration")};
    const StatusKey notifications{QStringLiteral("notifications")};
    const StatusKey secondPanel{QStringLiteral("panel 2")};
    OrderedLine line;
    line.setDetail(calibration, QStringLiteral("Calibration file not used"));
    line.setHeldProblem(notifications, QStringLiteral("Notice not sent!"),
                        QStringLiteral("mail server refused"));
    line.setDetail(secondPanel, QStringLiteral("Panel 2 on COM2"));
    line.setHeldProblem(Held::Log, QStringLiteral("Log not written!"), QStringLiteral("full"));
    line.setDetail(Detail::Port, QStringLiteral("COM1: not open"));
    line.set(QStringLiteral("COM Port Error!"), PanelStatus::PortError, QStringLiteral("gone"));
    line.setDetail(calibration, {});
    line.setDetail(calibration, QStringLiteral("Calibration file not used"));

    EXPECT_EQ(line.shownStatus().toolTip, QStringLiteral("COM1: not open\ngone\nfull\n"
                                                         "Calibration file not used\n"
                                                         "mail server refused\n"
                                                         "Panel 2 on COM2"));
    EXPECT_EQ(line.shownStatus().text,
              QStringLiteral("COM Port Error!  |  Log not written!  |  Notice not sent!"));
    EXPECT_EQ(line.shownStatus().reason, QStringLiteral("full\nmail server refused"));
}

// Without an order the exchange's own reason leads and the parts follow as
// they came; the order, once told, takes over at once.
TEST(StatusLine, AnOrderToldLateSortsWhatIsAlreadyThere)
{
    StatusLine line;
    QSignalSpy changed(&line, &StatusLine::changed);
    line.setDetail(Detail::Mqtt, QStringLiteral("MQTT: connected"));
    line.setDetail(Detail::Port, QStringLiteral("COM1 = /dev/ttyUSB0"));
    line.set(QStringLiteral("CommError: No response!!!"), PanelStatus::NoResponse,
             QStringLiteral("silent"));
    EXPECT_EQ(line.shownStatus().toolTip,
              QStringLiteral("silent\nMQTT: connected\nCOM1 = /dev/ttyUSB0"));

    line.setOrder({Detail::Port, StatusLine::Exchange, Detail::Mqtt});
    ASSERT_EQ(changed.size(), 4);
    EXPECT_EQ(changed.last().at(0).value<PanelStatus>().toolTip,
              QStringLiteral("COM1 = /dev/ttyUSB0\nsilent\nMQTT: connected"));
    line.setOrder({Detail::Port, StatusLine::Exchange, Detail::Mqtt});
    EXPECT_EQ(changed.size(), 4) << "the same order again changes nothing";
}

TEST(StatusLine, PartsLeaveTheTooltipWhenTheyAreOver)
{
    OrderedLine line;
    line.setDetail(Detail::Port, QStringLiteral("COM1 = /dev/ttyUSB0"));
    line.setDetail(Detail::Mqtt, QStringLiteral("MQTT: connected"));
    line.setHeldProblem(Held::Log, QStringLiteral("Log not written!"), QStringLiteral("full"));
    line.reportOutcome(QStringLiteral("Graph printed on Office"), true, {});
    EXPECT_EQ(line.shownStatus().background, PanelStatus::PortError) << "a held problem is red";
    EXPECT_EQ(line.shownStatus().toolTip,
              QStringLiteral("COM1 = /dev/ttyUSB0\nfull\nMQTT: connected"));

    line.clearHeldProblem(Held::Log);
    line.setDetail(Detail::Port, {});
    EXPECT_FALSE(line.hasHeldProblem(Held::Log));
    EXPECT_EQ(line.shownStatus(),
              (PanelStatus{QStringLiteral("Graph printed on Office"), PanelStatus::Receiving,
                           QStringLiteral("MQTT: connected"),
                           QStringLiteral("Graph printed on Office")}));
    line.setDetail(Detail::Mqtt, {});
    EXPECT_EQ(line.shownStatus().toolTip, QString());
}

TEST(StatusLine, OutcomesAreGreenWhenTheyWentWellAndRedWithTheirReasonWhenNot)
{
    OrderedLine line;
    line.reportOutcome(QStringLiteral("Graph printed on Office"), true, {});
    EXPECT_EQ(
        line.status(),
        (PanelStatus{QStringLiteral("Graph printed on Office"), PanelStatus::Receiving, {}, {}}));
    line.reportOutcome(QStringLiteral("Auto-print day not saved"), false,
                       QStringLiteral("/q/mark: read-only"));
    EXPECT_EQ(line.status(), (PanelStatus{QStringLiteral("Auto-print day not saved"),
                                          PanelStatus::PortError,
                                          QStringLiteral("/q/mark: read-only"),
                                          {}}));
}

// Beside the status line: why, while something is wrong; else what was last
// done, for a minute, though the next exchange has long replaced it on the
// status line itself.
TEST(StatusLine, TheReasonLineShowsTheProblemElseTheLatestOutcomeForAMinute)
{
    ManualClock clock;
    OrderedLine line;
    line.setClock(&clock);
    line.reportOutcome(QStringLiteral("Graph saved to /q/print.pdf"), true, {});
    line.set(QStringLiteral("Comm..."), PanelStatus::Receiving, {});
    clock.advanceSeconds(59);
    line.setText(QStringLiteral("Waiting for comm..."));
    EXPECT_EQ(line.shownStatus().reason, QStringLiteral("Graph saved to /q/print.pdf"));
    clock.advanceSeconds(1);
    line.setText(QStringLiteral("Comm..."));
    EXPECT_EQ(line.shownStatus().reason, QString());

    // A failed outcome gives its reason; a problem takes the outcome's place.
    line.reportOutcome(QStringLiteral("Print failed"), false, QStringLiteral("no printer"));
    EXPECT_EQ(line.shownStatus().reason, QStringLiteral("Print failed: no printer"));
    line.set(QStringLiteral("COM Port Error!"), PanelStatus::PortError,
             QStringLiteral("Permission denied on /dev/ttyUSB0 (...). Add your user to the "
                            "dialout group"));
    EXPECT_TRUE(line.shownStatus().reason.startsWith(QStringLiteral("Permission denied")));
    line.setHeldProblem(Held::Log, QStringLiteral("Log not written!"),
                        QStringLiteral("/q/log/261214.txt: No space left on device"));
    EXPECT_EQ(line.shownStatus().reason,
              QStringLiteral("/q/log/261214.txt: No space left on device"));
    // Once all is well again, nothing is left to explain.
    line.clearHeldProblem(Held::Log);
    line.set(QStringLiteral("Waiting for comm..."), PanelStatus::Receiving, {});
    clock.advanceSeconds(StatusLine::OutcomeSeconds);
    line.setText(QStringLiteral("Comm..."));
    EXPECT_EQ(line.shownStatus().reason, QString());
}

// A print done while the port is broken, or the panel silent, does not take
// the failure's place: the failure stays on the status line in its colour
// with the outcome beside it, until the next exchange; the reason line gives
// both, the outcome for its minute.
TEST(StatusLine, AnOutcomeGoesBesideAFailingExchangeNeverOverIt)
{
    struct Case
    {
        QString text;
        PanelStatus::Rgb background;
        QString reason;
    };
    const Case failures[] = {
        {QStringLiteral("COM Port Error!"), PanelStatus::PortError,
         QStringLiteral("COM \"abc\" is not a port number.\nFailing since 09:07.")},
        {QStringLiteral("CommError: No response!!!"), PanelStatus::NoResponse,
         QStringLiteral("The panel did not answer within 3 s.")},
    };
    const QString outcome = QStringLiteral("No printer: graph saved to /q/241203-0907.pdf");
    for (const Case &failure : failures) {
        for (const bool ok : {true, false}) {
            SCOPED_TRACE(qPrintable(failure.text + (ok ? " / done" : " / failed")));
            ManualClock clock;
            OrderedLine line;
            line.setClock(&clock);
            line.setDetail(Detail::Port, QStringLiteral("COM abc: not open"));
            line.set(failure.text, failure.background, failure.reason);
            line.reportOutcome(outcome, ok, ok ? QString() : QStringLiteral("disk full"));
            const QString outcomeLine = ok ? outcome : outcome + QStringLiteral(": disk full");

            EXPECT_EQ(line.status(),
                      (PanelStatus{failure.text, failure.background, failure.reason, {}}));
            EXPECT_EQ(
                line.shownStatus(),
                (PanelStatus{failure.text + QStringLiteral("  |  ") + outcome, failure.background,
                             QStringLiteral("COM abc: not open\n") + failure.reason +
                                 QLatin1Char('\n') + outcomeLine,
                             failure.reason + QLatin1Char('\n') + outcomeLine}));

            // The next exchange fails again: the outcome has had its turn on
            // the status line, and keeps its minute on the reason line.
            line.setText(QStringLiteral("Comm..."));
            line.set(failure.text, failure.background, failure.reason);
            EXPECT_EQ(line.shownStatus().text, failure.text);
            EXPECT_EQ(line.shownStatus().reason, failure.reason + QLatin1Char('\n') + outcomeLine);
            clock.advanceSeconds(StatusLine::OutcomeSeconds);
            line.setText(QStringLiteral("Comm..."));
            line.set(failure.text, failure.background, failure.reason);
            EXPECT_EQ(line.shownStatus().reason, failure.reason);
        }
    }
}

// The window redraws on `changed` only; a report that changes nothing is not
// one.
TEST(StatusLine, SaysWhatIsShownEachTimeItChangesAndOnlyThen)
{
    OrderedLine line;
    QSignalSpy changed(&line, &StatusLine::changed);
    auto last = [&changed] { return changed.last().at(0).value<PanelStatus>(); };

    line.setDetail(Detail::Mqtt, QStringLiteral("MQTT: connected"));
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(last(), line.shownStatus());
    line.setDetail(Detail::Mqtt, QStringLiteral("MQTT: connected"));
    line.setDetail(Detail::Unrequested, {});
    line.clearHeldProblem(Held::Log);
    line.setText(QStringLiteral("Status:"));
    EXPECT_EQ(changed.size(), 1);

    line.setHeldProblem(Held::Log, QStringLiteral("Log not written!"), QStringLiteral("full"));
    line.setText(QStringLiteral("Comm..."));
    ASSERT_EQ(changed.size(), 3);
    EXPECT_EQ(last().text, QStringLiteral("Comm...  |  Log not written!"));
    EXPECT_EQ(last().toolTip, QStringLiteral("full\nMQTT: connected"));
}

} // namespace
