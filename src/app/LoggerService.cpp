#include "app/LoggerService.h"

#include "app/BuildInfo.h"
#include "app/CommandLine.h"
#include "app/Console.h"
#include "app/LoggerFolder.h"
#include "app/QuitSignals.h"
#include "app/ServiceNotifier.h"
#include "app/ServicePrinter.h"
#include "core/AppContext.h"
#include "core/EventLoopWaiter.h"
#include "core/MessageBoxes.h"
#include "core/SystemClock.h"
#include "panel/SerialBytePort.h"
#include "station/Station.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

using Console::say;

namespace {
// Nobody is there to answer: each box is written to the journal and takes
// its default answer.
class JournalMessageBoxes final : public MessageBoxes
{
public:
    Answer show(const Request &request) override
    {
        say(stderr, QStringLiteral("quenovars: %1: %2").arg(request.title, request.text));
        return request.defaultAnswer;
    }
};

// The status line's news, once each, in the journal: what went wrong and
// why, an outcome (a print), and the panel answering again after a problem.
class StatusJournal
{
public:
    void write(const PanelStatus &shown)
    {
        const bool problem = shown.background == PanelStatus::PortError ||
                             shown.background == PanelStatus::NoResponse;
        // An outcome's reason line is already whole ("Graph printed on ...");
        // a problem's says why beside its status text.
        QString line = shown.reason;
        if (problem && !shown.reason.startsWith(shown.text))
            line = shown.reason.isEmpty() ? shown.text
                                          : shown.text + QStringLiteral(": ") + shown.reason;
        if (!line.isEmpty() && line != m_last)
            say(stderr, QStringLiteral("quenovars: ") + line);
        m_last = line;
        if (problem)
            m_failing = true;
        else if (m_failing && shown.background == PanelStatus::Receiving) {
            say(stderr, QStringLiteral("quenovars: the panel answers again."));
            m_failing = false;
        }
    }

private:
    QString m_last;
    bool m_failing = false;
};
} // namespace

int LoggerService::run(const CommandLine &line, int argc, char *argv[])
{
    // Pages are drawn and printed off screen: no display is needed or used.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QuitSignals::holdUntilTaken();
    QApplication app(argc, argv);

    // One logger per data folder, as for the window.
    LoggerFolder folder(AppPaths::fromApplication(line.dataDir, BuildInfo::installBinFolder()));
    if (!folder.take()) {
        say(stderr, folder.heldElsewhere());
        return 3;
    }
    const AppPaths &paths = folder.paths();

    SystemClock clock;
    EventLoopWaiter waiter;
    JournalMessageBoxes messageBoxes;
    const AppContext context{paths, clock, waiter, messageBoxes};
    Station station(context, [folder = paths.programFolder()] {
        return std::make_unique<SerialBytePort>(folder);
    });
    ServicePrinter printer(context, station);
    station.setPrinter(&printer);

    StatusJournal journal;
    QObject::connect(&station, &Station::statusChanged,
                     [&journal](const PanelStatus &shown) { journal.write(shown); });

    // systemd hears from the cycle that the logger lives: every tick while
    // sampling runs; while it is stopped (no sampling time) there is no cycle
    // to hang, and the event loop answers for it.
    ServiceNotifier notifier;
    QObject::connect(&station, &Station::heartbeat, [&notifier] { notifier.alive(); });
    QTimer idle;
    if (notifier.watchdogInterval().count() > 0) {
        idle.setInterval(
            std::chrono::duration_cast<std::chrono::milliseconds>(notifier.watchdogInterval() / 2));
        QObject::connect(&idle, &QTimer::timeout, [&notifier, &station] {
            if (!station.isSampling())
                notifier.alive();
        });
        idle.start();
    }

    station.load();
    const QString logging =
        station.isSampling()
            ? QStringLiteral("logging into %1 every %2 s")
                  .arg(QDir::toNativeSeparators(paths.logFolder()))
                  .arg(station.scheduler().periodSeconds())
            : QStringLiteral("not sampling (STime %1)").arg(station.settings().STime);
    say(stderr, QStringLiteral("quenovars: service started, %1.").arg(logging));
    notifier.ready(logging);

    // Asked by systemd to end: no further request goes out, the alarms'
    // kept changes get their last try and the broker hears "offline".
    QuitSignals quitSignals([&station, &notifier] {
        notifier.stopping();
        station.stop();
        QCoreApplication::exit(0);
    });
    if (!quitSignals.problem().isEmpty())
        say(stderr, QStringLiteral("quenovars: a shutdown will not unlock the port: %1")
                        .arg(quitSignals.problem()));
    const int code = app.exec();
    say(stderr, QStringLiteral("quenovars: service ended."));
    return code;
}
