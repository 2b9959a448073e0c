/*
 * Turns the raw argument list into a CommandLine before any Qt application exists, and picks the
 * display platform from the environment. parse declares every option on a local QCommandLineParser
 * and then checks in a fixed order: the number of positionals, repeated options, each option's
 * value, and the clashes between commands. The first problem found is stored in error, and the
 * partly filled line is returned at once. The three range commands share readDays, which takes the
 * first day from the option and the last day and output file from the positionals. --render and
 * --render-range both write their output path into renderImage, so later checks read that one
 * field for either.
 */
#include "app/CommandLine.h"

#include "core/DayRange.h"
#include "core/FileText.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QRegularExpression>

namespace {
// The image files --render writes, by their extension.
const QStringList ImageSuffixes{QStringLiteral("png"), QStringLiteral("svg"),
                                QStringLiteral("pdf")};

// "WxH" in pixels, each side within the bounds; an invalid size otherwise.
QSize imageSize(const QString &text)
{
    // Each side is one to five digits around an x or X, so toInt cannot overflow, and the bounds
    // are tested after the match: 1920x800 gives 1920 by 800, 99999x100 matches but fails the
    // bound test, and 32x32 falls below MinImageSide.
    static const QRegularExpression pattern(QStringLiteral("^([0-9]{1,5})[xX]([0-9]{1,5})$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return {};
    const int width = match.captured(1).toInt();
    const int height = match.captured(2).toInt();
    // Either side out of range makes the whole result the default QSize, which is invalid and
    // which parse reports as an error.
    for (int side : {width, height})
        if (side < CommandLine::MinImageSide || side > CommandLine::MaxImageSide)
            return {};
    return {width, height};
}

// A day as "YYYY-MM-DD"; invalid for any other text.
QDate isoDay(const QString &text)
{
    // The pattern admits only the exact YYYY-MM-DD shape before Qt parses it; a well-shaped but
    // impossible day such as 2026-02-30 passes the pattern and still comes back invalid from
    // fromString.
    static const QRegularExpression pattern(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}$"));
    if (!pattern.match(text).hasMatch())
        return {};
    return QDate::fromString(text, Qt::ISODate);
}

// The days and the file of --export, --render-range and --report: the option
// takes the first day, the last day and the file follow it. Empty when they
// are right, else what is wrong.
QString readDays(const QString &option, const QString &from, const QStringList &positional,
                 QDate &first, QDate &last, QString &file)
{
    // parse has already refused more than two positionals for these options, so after this check
    // exactly two remain.
    if (positional.size() < 2)
        return QStringLiteral("--%1 needs the first day, the last day and the file to write: "
                              "--%1 FROM TO OUT.")
            .arg(option);
    // The option's own value is the first day, and the two positionals are the last day and the
    // output file, as in --export 2026-01-01 2026-01-31 out.csv.
    const QString to = positional.at(0);
    file = positional.at(1);
    for (const QString &day : {from, to}) {
        // Both texts are checked before either is stored, so the message names the first one that
        // fails.
        if (!isoDay(day).isValid())
            return QStringLiteral(
                       "--%1 takes days as YYYY-MM-DD, e.g. 2026-12-13; '%2' is not one.")
                .arg(option, day);
    }
    first = isoDay(from);
    last = isoDay(to);
    // A single day, with first equal to last, is allowed; only a reversed range is refused.
    if (first > last)
        return QStringLiteral("--%1: the first day %2 is after the last day %3.")
            .arg(option, from, to);
    // DayRange decides which further ranges are refused; its non-empty text becomes the message,
    // prefixed with the option.
    if (const QString refused = DayRange::refusal(first, last); !refused.isEmpty())
        return QStringLiteral("--%1: %2").arg(option, refused);
    // An empty file argument, such as a quoted empty string, passes the count check and is caught
    // only here.
    if (file.isEmpty())
        return QStringLiteral("--%1 needs a file to write.").arg(option);
    // Empty means the days and file are good and first, last and file have all been filled.
    return {};
}
} // namespace

// Expects the full argument list with the program name first, as argv gives it.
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
    // The value is compared with on and off further down; any other text is an error.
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
    const QCommandLineOption serviceOption(
        QStringLiteral("service"),
        QStringLiteral("Log with no window and no display (the system service runs this)."));
    const QCommandLineOption listPortsOption(
        QStringLiteral("list-ports"),
        QStringLiteral("List the serial devices present, one a line: the stable name "
                       "(/dev/serial/by-id/..., or a COMn link of the data folder), the device, "
                       "its description, maker and serial number, tab-separated; then exit."));
    // The option takes the day file; the image file follows it as the one
    // argument of the line, and the help shows both.
    const QCommandLineOption renderOption(
        QStringLiteral("render"),
        QStringLiteral("Draw the chart of the day log <dayfile> into the image file <out> and "
                       "exit: .png or .svg as the graph window shows it, .pdf as the printed "
                       "page (A4 landscape). Needs no display and writes nothing else."),
        QStringLiteral("dayfile> <out"));
    // parse refuses it for a .pdf output and whenever neither --render nor --render-range is
    // given.
    const QCommandLineOption sizeOption(
        QStringLiteral("size"),
        QStringLiteral("The .png or .svg image's size in pixels with --render or "
                       "--render-range, e.g. 1920x800 (default 1280x560)."),
        QStringLiteral("WxH"));
    // Like --render: the option takes the first day, the last day and the
    // file follow it as the line's two arguments.
    const QCommandLineOption exportOption(
        QStringLiteral("export"),
        QStringLiteral("Write the readings of the days <from> to <to> (YYYY-MM-DD, both "
                       "included) from the day logs into the file <out> and exit: "
                       "comma-separated values, a header line with the four labels, then one "
                       "line per reading, its local time with the UTC offset and the four "
                       "values. Days without a log are left out (said on stderr). Needs no "
                       "display and writes nothing else."),
        QStringLiteral("from> <to> <out"));
    const QCommandLineOption renderRangeOption(
        QStringLiteral("render-range"),
        QStringLiteral("Draw the days <from> to <to> (YYYY-MM-DD, both included) from the day "
                       "logs into the image file <out> and exit: each probe's lowest to highest "
                       "reading with its mean, .png or .svg as the range window shows it, .pdf "
                       "as a printed page. Needs no display and writes nothing else but the "
                       "day summaries' cache."),
        QStringLiteral("from> <to> <out"));
    const QCommandLineOption reportOption(
        QStringLiteral("report"),
        QStringLiteral("Write the report of the days <from> to <to> (YYYY-MM-DD, both included) "
                       "into the PDF file <out> and exit: each probe's minimum and maximum with "
                       "when, its mean and its time beyond the alarm limits, the readings taken "
                       "against those expected, the gaps and the alarms. Needs no display and "
                       "writes nothing else."),
        QStringLiteral("from> <to> <out"));
    // Read only to set exportInflux; csv leaves the default.
    const QCommandLineOption formatOption(
        QStringLiteral("format"),
        QStringLiteral("What --export writes: csv (the default) or influx (InfluxDB line "
                       "protocol, the panel's label as the tag panel, V01..V04 as fields, "
                       "times in nanoseconds)."),
        QStringLiteral("csv|influx"));
    // The help quotes FileText::DefaultLegacyEncoding itself rather than a copy of its name.
    const QCommandLineOption legacyEncodingOption(
        QStringLiteral("legacy-encoding"),
        QStringLiteral("Read settings and log files that are not UTF-8 in the code page <name>, "
                       "e.g. windows-1250, windows-1251 or ISO-8859-2 (default %1), as an "
                       "earlier installation wrote them. Files are written in UTF-8, and only "
                       "when saved.")
            .arg(QLatin1String(FileText::DefaultLegacyEncoding)),
        QStringLiteral("name"));
    // An option is recognised only if it is added here; one declared but left out would be
    // rejected by the parser as unknown.
    parser.addOptions({helpOption, versionOption, dataDirOption, autostartOption, offscreenOption,
                       serviceOption, listPortsOption, renderOption, sizeOption, renderRangeOption,
                       exportOption, reportOption, formatOption, legacyEncodingOption});

    // The help text is taken before parsing, so the returned line carries it even when parsing
    // fails.
    CommandLine line;
    // Without an application object the usage line has no program name yet.
    line.helpText =
        parser.helpText().replace(QStringLiteral("<executable_name>"), QStringLiteral("quenovars"));
    // The first argument names the program; help shows its usual name.
    QStringList withName = arguments;
    // The parser skips the first entry as the program name, so an empty list gets the name added
    // and keeps that slot filled.
    if (withName.isEmpty())
        withName << QStringLiteral("quenovars");
    // Unknown options and options missing their value fail here, and the parser's own message
    // becomes the error.
    if (!parser.parse(withName)) {
        line.error = parser.errorText();
        return line;
    }
    // With --render the one argument is the image file, with --export the
    // last day and the file; without them, none.
    const QStringList positional = parser.positionalArguments();
    // Two positionals are allowed for the range commands (last day and file), one for --render
    // (its image) and none otherwise; when --render and a range command come together, two are
    // allowed here and the clash is caught below.
    const qsizetype allowed =
        parser.isSet(exportOption) || parser.isSet(renderRangeOption) || parser.isSet(reportOption)
            ? 2
        : parser.isSet(renderOption) ? 1
                                     : 0;
    if (positional.size() > allowed) {
        // The first argument past the allowed count is named: with --render day.log a.png b.png,
        // allowed is 1 and the error names b.png.
        line.error = QStringLiteral("Unexpected argument '%1'.").arg(positional.at(allowed));
        return line;
    }
    // The parser keeps every value of a repeated option, while value() gives only the last, so
    // repeats of the options that take a value are refused outright; the plain switches may
    // repeat.
    for (const QCommandLineOption *once :
         {&dataDirOption, &autostartOption, &renderOption, &sizeOption, &renderRangeOption,
          &exportOption, &reportOption, &formatOption, &legacyEncodingOption}) {
        if (parser.values(*once).size() > 1) {
            // Each of these options has a single name, so this is its long form.
            line.error =
                QStringLiteral("--%1 is given more than once.").arg(once->names().constLast());
            return line;
        }
    }
    // Matching is exact and case-sensitive, so On or ON is refused.
    if (parser.isSet(autostartOption)) {
        const QString value = parser.value(autostartOption);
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
        // An explicit empty value, as in --data-dir=, is refused rather than read as the usual
        // place.
        if (line.dataDir.isEmpty()) {
            line.error = QStringLiteral("--data-dir needs a folder.");
            return line;
        }
    }
    if (parser.isSet(legacyEncodingOption)) {
        line.legacyEncoding = parser.value(legacyEncodingOption);
        // FileText decides which names are accepted; a refused name ends parsing here.
        if (!FileText::isLegacyEncoding(line.legacyEncoding)) {
            line.error = QStringLiteral("--legacy-encoding: '%1' is not a code page files can be "
                                        "read in; try windows-1250, windows-1251, windows-1252 "
                                        "or ISO-8859-2.")
                             .arg(line.legacyEncoding);
            return line;
        }
    }
    if (parser.isSet(renderOption)) {
        line.renderDay = parser.value(renderOption);
        // The day file comes from the option's value and the image from the single positional;
        // both must be non-empty.
        if (line.renderDay.isEmpty() || positional.isEmpty()) {
            line.error = QStringLiteral("--render needs the day file and the image file to "
                                        "write: --render DAYFILE OUT.");
            return line;
        }
        line.renderImage = positional.constFirst();
        // The suffix is lower-cased, so OUT.PNG is accepted like out.png.
        const QString suffix = QFileInfo(line.renderImage).suffix().toLower();
        if (!ImageSuffixes.contains(suffix)) {
            line.error = QStringLiteral("--render writes a .png, .svg or .pdf file, not '%1'.")
                             .arg(line.renderImage);
            return line;
        }
        // Clashes of --render with the range commands are caught in their own blocks below, each
        // of which tests renderOption.
        if (parser.isSet(autostartOption)) {
            line.error = QStringLiteral("--render and --autostart cannot be used together.");
            return line;
        }
    }
    if (parser.isSet(exportOption)) {
        // readDays fills exportFrom, exportTo and exportFile, and a non-empty result stops the
        // parse.
        line.error = readDays(QStringLiteral("export"), parser.value(exportOption), positional,
                              line.exportFrom, line.exportTo, line.exportFile);
        if (!line.error.isEmpty())
            return line;
        // --size is refused because it concerns only images; --render-range and --report are left
        // to their own blocks.
        if (parser.isSet(renderOption) || parser.isSet(autostartOption) ||
            parser.isSet(sizeOption)) {
            line.error = QStringLiteral("--export goes alone (with --format, --data-dir and "
                                        "--legacy-encoding at most).");
            return line;
        }
    }
    if (parser.isSet(renderRangeOption)) {
        // The output path goes into renderImage, the field --render also uses, which is why the
        // two are refused together and why the --size check can read renderImage for either.
        line.error =
            readDays(QStringLiteral("render-range"), parser.value(renderRangeOption), positional,
                     line.renderRangeFrom, line.renderRangeTo, line.renderImage);
        if (!line.error.isEmpty())
            return line;
        if (!ImageSuffixes.contains(QFileInfo(line.renderImage).suffix().toLower())) {
            line.error =
                QStringLiteral("--render-range writes a .png, .svg or .pdf file, not '%1'.")
                    .arg(line.renderImage);
            return line;
        }
        if (parser.isSet(renderOption) || parser.isSet(autostartOption) ||
            parser.isSet(exportOption)) {
            line.error = QStringLiteral("--render-range goes alone (with --size, --data-dir and "
                                        "--legacy-encoding at most).");
            return line;
        }
    }
    if (parser.isSet(reportOption)) {
        line.error = readDays(QStringLiteral("report"), parser.value(reportOption), positional,
                              line.reportFrom, line.reportTo, line.reportFile);
        if (!line.error.isEmpty())
            return line;
        // Only .pdf is accepted, compared without regard to case.
        if (QFileInfo(line.reportFile).suffix().toLower() != QLatin1String("pdf")) {
            line.error =
                QStringLiteral("--report writes a .pdf file, not '%1'.").arg(line.reportFile);
            return line;
        }
        // The narrowest command: besides the other commands it also refuses --size.
        if (parser.isSet(renderOption) || parser.isSet(autostartOption) ||
            parser.isSet(exportOption) || parser.isSet(renderRangeOption) ||
            parser.isSet(sizeOption)) {
            line.error = QStringLiteral("--report goes alone (with --data-dir and "
                                        "--legacy-encoding at most).");
            return line;
        }
    }
    if (parser.isSet(formatOption)) {
        const QString value = parser.value(formatOption);
        // exportFile is non-empty only when the --export block above succeeded, so this test
        // stands for --export having been given.
        if (line.exportFile.isEmpty()) {
            line.error = QStringLiteral("--format goes with --export.");
            return line;
        }
        // Only influx changes anything; csv keeps exportInflux false, and any other value is an
        // error.
        if (value == QLatin1String("influx")) {
            line.exportInflux = true;
        } else if (value != QLatin1String("csv")) {
            line.error = QStringLiteral("--format takes csv or influx, not '%1'.").arg(value);
            return line;
        }
    }
    if (parser.isSet(sizeOption)) {
        const QString value = parser.value(sizeOption);
        // renderDay or a valid renderRangeFrom shows that one of the image commands was given,
        // since their blocks above filled them.
        if (line.renderDay.isEmpty() && !line.renderRangeFrom.isValid()) {
            line.error = QStringLiteral("--size goes with --render or --render-range.");
            return line;
        }
        // renderImage holds the output of either image command, so a .pdf from --render or
        // --render-range is refused the same way.
        if (QFileInfo(line.renderImage).suffix().toLower() == QLatin1String("pdf")) {
            line.error = QStringLiteral("--size does not apply to a .pdf, which is an A4 page.");
            return line;
        }
        // imageSize returns an invalid size for any bad text, so one isValid test covers both
        // shape and bounds.
        line.renderSize = imageSize(value);
        if (!line.renderSize.isValid()) {
            line.error = QStringLiteral("--size takes WIDTHxHEIGHT in pixels, each from %1 to "
                                        "%2, not '%3'.")
                             .arg(MinImageSide)
                             .arg(MaxImageSide)
                             .arg(value);
            return line;
        }
    }
    // The plain switches are recorded only after every check above has passed, so a line with an
    // error keeps them false even beside --help.
    line.help = parser.isSet(helpOption);
    line.version = parser.isSet(versionOption);
    line.offscreen = parser.isSet(offscreenOption);
    line.listPorts = parser.isSet(listPortsOption);
    line.service = parser.isSet(serviceOption);
    // The service logs on and on: a command that ends, an entry for the
    // desktop's login or a window platform make no sense with it.
    if (line.service && (parser.isSet(renderOption) || parser.isSet(autostartOption) ||
                         parser.isSet(exportOption) || parser.isSet(renderRangeOption) ||
                         parser.isSet(reportOption) || line.listPorts || line.offscreen)) {
        // --format and --size cannot slip through with --service, because each already requires a
        // command that is refused here.
        line.error = QStringLiteral("--service goes alone (with --data-dir and "
                                    "--legacy-encoding at most).");
        return line;
    }
    // Unlike the checks above, this one does not return early; the error is set and the same final
    // return follows.
    if (line.listPorts && (parser.isSet(renderOption) || parser.isSet(autostartOption) ||
                           parser.isSet(exportOption) || parser.isSet(renderRangeOption) ||
                           parser.isSet(reportOption)))
        line.error = QStringLiteral("--list-ports goes alone (with --data-dir at most).");
    // help and version are never checked against the other commands, so they may come back set
    // together with any of them.
    return line;
}

// The option wins over the environment; otherwise offscreen is chosen only when all three
// variables are empty.
PlatformChoice PlatformChoice::choose(bool offscreenOption, const QString &display,
                                      const QString &waylandDisplay, const QString &qpaPlatform)
{
    if (offscreenOption)
        return {QStringLiteral("offscreen"),
                QStringLiteral("quenovars: running on the offscreen platform (--offscreen): no "
                               "window is shown; readings are still logged.")};
    // A set QT_QPA_PLATFORM counts as a display choice, so its platform is left to Qt even without
    // DISPLAY or WAYLAND_DISPLAY.
    if (display.isEmpty() && waylandDisplay.isEmpty() && qpaPlatform.isEmpty())
        return {QStringLiteral("offscreen"),
                QStringLiteral("quenovars: no display found; running on the offscreen platform: "
                               "no window is shown; readings are still logged.")};
    // An empty platform and message leave Qt's own choice in place.
    return {};
}
