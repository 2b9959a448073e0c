// A simulated measuring panel on a pseudo-terminal, for demos and tests on a
// machine without the hardware.
#include "PanelSim.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace {
// The link must not outlive the simulator, even when it is interrupted.
char g_linkPath[4096] = {};

// Runs as a signal handler and so uses only unlink and _exit. _exit skips the destructors, so the
// link is removed here from the plain char copy of its path.
void stop(int)
{
    if (g_linkPath[0])
        ::unlink(g_linkPath);
    ::_exit(0);
}
} // namespace

// Turns the command line into Options, starts the simulator, and runs until hangUp quits or a
// signal stops the process.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("panel-sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Answers V01..V04 on a pseudo-terminal like a measuring panel."));
    parser.addHelpOption();
    const QCommandLineOption link(QStringLiteral("link"),
                                  QStringLiteral("Link the terminal as <path>, e.g. "
                                                 "build/src/app/COM1."),
                                  QStringLiteral("path"));
    const QCommandLineOption id(QStringLiteral("id"),
                                QStringLiteral("Address prefix of requests and replies."),
                                QStringLiteral("XY"));
    const QCommandLineOption silent(QStringLiteral("silent"), QStringLiteral("Never answer."));
    const QCommandLineOption delay(QStringLiteral("delay-ms"),
                                   QStringLiteral("Answer after <ms> milliseconds."),
                                   QStringLiteral("ms"));
    const QCommandLineOption split(QStringLiteral("split"),
                                   QStringLiteral("Send each reply in small pieces."));
    const QCommandLineOption garbage(QStringLiteral("garbage"),
                                     QStringLiteral("Send noise before each reply."));
    const QCommandLineOption value(QStringLiteral("value-override"),
                                   QStringLiteral("Answer with <text> as the value, e.g. 12abc "
                                                  "or 1E39."),
                                   QStringLiteral("text"));
    const QCommandLineOption hangup(QStringLiteral("hangup-after"),
                                    QStringLiteral("Drop the line after <n> requests."),
                                    QStringLiteral("n"));
    const QCommandLineOption flood(QStringLiteral("flood-ms"),
                                   QStringLiteral("Chatter: send an unrequested V04 line every "
                                                  "<ms> milliseconds."),
                                   QStringLiteral("ms"));
    const QCommandLineOption valueFile(
        QStringLiteral("value-file"),
        QStringLiteral("Answer with the text in <file>, read at each request (\"silent\": no "
                       "answer)."),
        QStringLiteral("file"));
    parser.addOptions({link, id, silent, delay, split, garbage, value, hangup, flood, valueFile});
    // Shows help, or reports an unknown option, and exits the process here.
    parser.process(app);

    PanelSim::Options options;
    options.linkPath = parser.value(link);
    // Without --id the address is empty, so requests are plain "V01".."V04".
    options.id = parser.value(id).toLatin1();
    options.silent = parser.isSet(silent);
    // An empty or non-numeric value gives 0, meaning no delay.
    options.delayMs = parser.value(delay).toInt();
    options.split = parser.isSet(split);
    options.garbage = parser.isSet(garbage);
    options.valueOverride = parser.value(value).toLatin1();
    options.valueFile = parser.value(valueFile);
    // Left at -1 (off) unless given. A non-numeric value becomes 0, which means hanging up at the
    // first request.
    if (parser.isSet(hangup))
        options.hangupAfter = parser.value(hangup).toInt();
    // As with hangup, a non-numeric value becomes 0, which start raises to a 1 ms flood.
    if (parser.isSet(flood))
        options.floodMs = parser.value(flood).toInt();

    // The array starts zeroed and at most 4095 bytes are copied, so the path stays terminated; a
    // longer path is cut short.
    std::strncpy(g_linkPath, qPrintable(options.linkPath), sizeof g_linkPath - 1);
    // Installed before start makes the link, so an interrupt at any later point removes it.
    std::signal(SIGTERM, stop);
    std::signal(SIGINT, stop);
    std::signal(SIGHUP, stop);

    PanelSim sim(options);
    if (!sim.start())
        return 1;
    // Returns once hangUp quits the loop; sim is then destroyed, removing the link.
    return app.exec();
}
