/*
 * Turns the argument list into a CommandLine record without a running application, and picks the
 * Qt platform from --offscreen and the display variables. parse() registers the options and keeps
 * the help text. It then checks, in this order, parser errors, stray positional arguments,
 * repeated single-value options, the --autostart word and an empty --data-dir. The first failure
 * fills error and returns at once, so any field not yet filled keeps its default. choose() gives
 * an empty choice whenever a display or a platform is named.
 */
#include "core/CommandLine.h"

#include <QCommandLineParser>

CommandLine CommandLine::parse(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Logs four temperature probes of a panel on a serial line, "
                       "one record per cycle to a day file, charts and prints the day."));
    // addHelpOption() and addVersionOption() act on a running application;
    // the line is read before one exists, so both are plain options here.
    const QCommandLineOption helpOption({QStringLiteral("h"), QStringLiteral("help")},
                                        QStringLiteral("Show this help and exit."));
    const QCommandLineOption versionOption({QStringLiteral("v"), QStringLiteral("version")},
                                           QStringLiteral("Show the version and exit."));
    const QCommandLineOption dataDirOption(
        QStringLiteral("data-dir"),
        QStringLiteral("Keep settings, logs, prints and COMn port links in <dir> (created when "
                       "missing) instead of beside the program or in "
                       "~/.local/share/quenovars."),
        QStringLiteral("dir"));
    const QCommandLineOption autostartOption(
        QStringLiteral("autostart"),
        QStringLiteral("on: start the program when the user logs in to the desktop; off: stop "
                       "doing so. Writes or removes ~/.config/autostart/quenovars.desktop, "
                       "then exits."),
        QStringLiteral("on|off"));
    const QCommandLineOption offscreenOption(
        QStringLiteral("offscreen"),
        QStringLiteral("Run without showing a window (Qt's offscreen platform); readings are "
                       "still logged and printed."));
    parser.addOptions({helpOption, versionOption, dataDirOption, autostartOption, offscreenOption});

    CommandLine line;
    // Without an application object the usage line has no program name yet.
    line.helpText =
        parser.helpText().replace(QStringLiteral("<executable_name>"), QStringLiteral("quenovars"));
    // The first argument names the program; help shows its usual name.
    QStringList withName = arguments;
    // QCommandLineParser skips the first element as the program's name, so an empty list gets one
    // put in; otherwise nothing would stand in that place.
    if (withName.isEmpty())
        withName << QStringLiteral("quenovars");
    if (!parser.parse(withName)) {
        line.error = parser.errorText();
        return line;
    }
    // No positional argument is taken, and only the first stray one is named: "quenovars foo bar"
    // reports 'foo'.
    if (!parser.positionalArguments().isEmpty()) {
        line.error = QStringLiteral("Unexpected argument '%1'.")
                         .arg(parser.positionalArguments().constFirst());
        return line;
    }
    // Repeating --data-dir or --autostart is refused rather than letting the last value win;
    // names().constLast() gives the long name, as in "--data-dir is given more than once."
    for (const QCommandLineOption *once : {&dataDirOption, &autostartOption}) {
        if (parser.values(*once).size() > 1) {
            line.error =
                QStringLiteral("--%1 is given more than once.").arg(once->names().constLast());
            return line;
        }
    }
    if (parser.isSet(autostartOption)) {
        const QString value = parser.value(autostartOption);
        // Only the exact lowercase words are accepted: "On" is refused.
        if (value == QLatin1String("on")) {
            line.autostart = Autostart::On;
        } else if (value == QLatin1String("off")) {
            line.autostart = Autostart::Off;
        } else {
            line.error = QStringLiteral("--autostart takes on or off, not '%1'.").arg(value);
            return line;
        }
    }
    if (parser.isSet(dataDirOption)) {
        line.dataDir = parser.value(dataDirOption);
        // "--data-dir=" with nothing after it is refused here, because an empty dataDir is how
        // AppPaths learns that the option was not given.
        if (line.dataDir.isEmpty()) {
            line.error = QStringLiteral("--data-dir needs a folder.");
            return line;
        }
    }
    // Help and version can both be set at once; parse() does not rank them.
    line.help = parser.isSet(helpOption);
    line.version = parser.isSet(versionOption);
    line.offscreen = parser.isSet(offscreenOption);
    return line;
}

PlatformChoice PlatformChoice::choose(bool offscreenOption, const QString &display,
                                      const QString &waylandDisplay, const QString &qpaPlatform)
{
    // --offscreen is chosen even when a display is present.
    if (offscreenOption)
        return {QStringLiteral("offscreen"),
                QStringLiteral("quenovars: running on the offscreen platform (--offscreen): no "
                               "window is shown; readings are still logged.")};
    // The offscreen fallback applies only when all three variables are empty.
    if (display.isEmpty() && waylandDisplay.isEmpty() && qpaPlatform.isEmpty())
        return {QStringLiteral("offscreen"),
                QStringLiteral("quenovars: no display found; running on the offscreen platform: "
                               "no window is shown; readings are still logged.")};
    // An empty choice holds no platform and no note.
    return {};
}
