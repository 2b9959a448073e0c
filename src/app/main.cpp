#include "app/BuildInfo.h"
#include "app/CommandLine.h"
#include "app/Console.h"
#include "app/CycleCost.h"
#include "app/HeadlessCommands.h"
#include "app/InstanceLock.h"
#include "app/LoggerFolder.h"
#include "app/LoggerService.h"
#include "app/QuitSignals.h"
#include "app/RaiseChannel.h"
#include "app/frmMain.h"
#include "core/AppContext.h"
#include "core/EventLoopWaiter.h"
#include "core/FileText.h"
#include "core/SystemClock.h"
#include "panel/SerialBytePort.h"
#include "station/Station.h"
#include "ui/AppIcon.h"
#include "ui/QtMessageBoxes.h"

#include <QApplication>
#include <QDir>

#include <optional>

namespace {
using Console::say;

// A second start on a folder that another logger runs on opens no port and
// writes nothing. With a display it asks that logger to bring its window to
// the front and ends as done; otherwise it says who runs there, exit code 3.
int alreadyRunning(const LoggerFolder &folder)
{
    const QString running = folder.heldElsewhere();
    if (QGuiApplication::platformName() != QLatin1String("offscreen") &&
        RaiseChannel::ask(folder.lock().key(), std::chrono::seconds(2)) ==
            RaiseChannel::Answer::Raised) {
        say(stderr, running + QStringLiteral("; its window was brought to the front."));
        return 0;
    }
    say(stderr, running);
    return 3;
}
} // namespace

int main(int argc, char *argv[])
{
    // The line is read before the application exists: the display platform
    // can only be chosen before then.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine line = CommandLine::parse(arguments);
    if (!line.error.isEmpty()) {
        say(stderr, QStringLiteral("quenovars: ") + line.error);
        say(stderr, QStringLiteral("Try 'quenovars --help'."));
        return 2;
    }
    // Before any file is read: settings, logs and the legend of --render.
    if (!line.legacyEncoding.isEmpty())
        FileText::setLegacyEncoding(line.legacyEncoding);
    if (const std::optional<int> done = HeadlessCommands::run(line, argc, argv))
        return *done;
    if (line.service)
        return LoggerService::run(line, argc, argv);

    const PlatformChoice platform = PlatformChoice::choose(
        line.offscreen, qEnvironmentVariable("DISPLAY"), qEnvironmentVariable("WAYLAND_DISPLAY"),
        qEnvironmentVariable("QT_QPA_PLATFORM"));
    if (!platform.platform.isEmpty()) {
        qputenv("QT_QPA_PLATFORM", platform.platform.toLocal8Bit());
        say(stdout, platform.message);
    }

    QuitSignals::holdUntilTaken();
    QApplication app(argc, argv);
    QApplication::setWindowIcon(AppIcon::make());

    // One logger per data folder, decided before the port is opened or any
    // file written.
    LoggerFolder folder(AppPaths::fromApplication(line.dataDir, BuildInfo::installBinFolder()));
    if (!folder.take())
        return alreadyRunning(folder);
    const AppPaths &paths = folder.paths();
    InstanceLock &lock = folder.lock();

    SystemClock clock;
    EventLoopWaiter waiter;
    QtMessageBoxes messageBoxes;
    const AppContext context{paths, clock, waiter, messageBoxes};

    const PortFactory makePort = [folder = paths.programFolder()] {
        return std::make_unique<SerialBytePort>(folder);
    };
    // The logger first, then its window: the window only shows it.
    Station station(context, makePort);
    frmMain main(context, station, makePort);
    messageBoxes.setParent(&main);
    station.load();
    main.load();
    main.show();
    RaiseChannel raiseChannel([&main] {
        // Offscreen there is no window anyone could see.
        if (QGuiApplication::platformName() == QLatin1String("offscreen"))
            return false;
        main.bringToFront();
        return true;
    });
    if (lock.state() == InstanceLock::State::Held && !raiseChannel.listen(lock.key()))
        say(stderr, QStringLiteral("quenovars: a second start cannot bring this window to the "
                                   "front: %1")
                        .arg(raiseChannel.errorString()));
    // What each reading costs, for the benchmark of the running program.
    if (qEnvironmentVariableIsSet("QN_CYCLE_COST"))
        QObject::connect(&station, &Station::readingLogged, new CycleCost(&main),
                         &CycleCost::recordWritten);
    // Asked by the system to end (held back until now): as closing the
    // window does, no further request goes out and the program ends.
    QuitSignals quitSignals([&station] {
        station.scheduler().stop();
        QCoreApplication::exit(0);
    });
    if (!quitSignals.problem().isEmpty())
        say(stderr, QStringLiteral("quenovars: a shutdown will not unlock the port: %1")
                        .arg(quitSignals.problem()));
    return app.exec();
}
