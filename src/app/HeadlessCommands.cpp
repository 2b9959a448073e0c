#include "app/HeadlessCommands.h"

#include "alarm/AlarmJournal.h"
#include "alarm/AlarmSettingsFile.h"
#include "app/AlarmMarks.h"
#include "app/Autostart.h"
#include "app/BuildInfo.h"
#include "app/Console.h"
#include "core/AppPaths.h"
#include "core/ChartSettings.h"
#include "core/DayFile.h"
#include "core/PanelSettingsFile.h"
#include "core/SettingsFile.h"
#include "core/SystemClock.h"
#include "graph/CAutoData4P.h"
#include "graph/DayCaption.h"
#include "history/DayExport.h"
#include "history/ReportSetup.h"
#include "history/SummaryCache.h"
#include "history/ui/RangeImage.h"
#include "history/ui/ReportPage.h"
#include "panel/SerialDeviceList.h"
#include "panel/SystemSerialDevices.h"
#include "print/ui/ChartImage.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMap>

#include <malloc.h>

namespace {
using Console::say;

// --help, --version and --autostart answer and end; they need no display.
int answer(const CommandLine &line, int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (line.help) {
        say(stdout, line.helpText);
        return 0;
    }
    if (line.version) {
        say(stdout, QStringLiteral("quenovars ") + BuildInfo::version());
        return 0;
    }
    const QString path =
        Autostart::entryPath(qEnvironmentVariable("XDG_CONFIG_HOME"), QDir::homePath());
    Autostart::Result result;
    if (line.autostart == CommandLine::Autostart::On) {
        result = Autostart::turnOn(
            path, Autostart::command(QCoreApplication::applicationFilePath(), line));
    } else {
        result = Autostart::turnOff(path);
    }
    say(result.ok ? stdout : stderr, result.message);
    return result.ok ? 0 : 1;
}

// --list-ports prints the serial devices as the panel editor lists them,
// with the COMn links of the data folder, and ends.
int listPorts(const CommandLine &line, int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString folder =
        AppPaths::fromApplication(line.dataDir, BuildInfo::installBinFolder()).programFolder();
    const QList<SerialDeviceList::Entry> entries =
        SerialDeviceList::read(*SystemSerialDevices::fromEnvironment(), folder);
    for (const QString &text : SerialDeviceList::lines(entries))
        say(stdout, text);
    return 0;
}

// --render draws a day's chart into an image file and ends. It reads the day
// file and the legend from the settings, and writes the image only: no
// program folder, settings or log. Exit code 2 when the day file is no log,
// 1 when the image cannot be written.
int render(const CommandLine &line, int argc, char *argv[])
{
    // Drawn alike on any machine, with or without a display, and never shown.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    const CAutoData4P::Result loaded = CAutoData4P().GetGraf1(line.renderDay, GrafData());
    if (loaded.error) {
        say(stderr, QStringLiteral("quenovars: ") + loaded.error->describe());
        return 2;
    }
    if (loaded.records == 0) {
        say(stderr, QStringLiteral("quenovars: %1 is not a log file: it holds no reading.")
                        .arg(QDir::toNativeSeparators(line.renderDay)));
        return 2;
    }
    if (loaded.damaged.any())
        say(stderr, QStringLiteral("quenovars: ") + loaded.damaged.describe(line.renderDay));

    // The printed page's legend is the operator's, as the settings hold it.
    const AppPaths paths = AppPaths::fromApplication(line.dataDir, BuildInfo::installBinFolder());
    BasicSettings settings;
    SettingsFile::load(paths.settingsPath(), settings);
    const ChartSettings chart = ChartSettings::load(paths.windowIniPath(QStringLiteral("Chart")));
    // The alarms' limits and the day's alarms, when the folder keeps them.
    const QDateTime now = SystemClock().now();
    const QDate day = DayCaption::dayOf(line.renderDay);
    const std::vector<AlarmEvent> alarms =
        day.isValid() ? AlarmJournal(paths.alarmJournalFolder()).readDay(day).events
                      : std::vector<AlarmEvent>();
    const ChartImage::Page page{
        QFileInfo(line.renderDay).absoluteFilePath(),
        settings.LegendaGraf[1],
        now,
        chart.unit,
        AlarmMarks::of(AlarmSettingsFile::load(paths.alarmSettingsPath()).settings, alarms, day,
                       now),
        AlarmMarks::printed(alarms)};
    const Outcome saved = ChartImage::save(loaded.table, line.renderImage, line.renderSize, page);
    if (!saved.ok) {
        say(stderr, QStringLiteral("quenovars: ") + saved.reason);
        return 1;
    }
    return 0;
}

// The commands that read day after day (--export, --render-range, --report)
// put each day into tables of a few hundred kilobytes. Kept in the heap
// rather than handed back to the system after every day, they need not be
// paged in again for the next: a third of the time of a year's first
// summaries went to that.
void keepHeapForDays()
{
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
}

// --export writes the readings of a range of days into one file and ends. It
// reads the day files and the labels from the settings, and writes that file
// only: no program folder, lock or log. Exit code 2 when no day file is in
// the range or one is no log, 1 when the file cannot be written.
int exportDays(const CommandLine &line, int argc, char *argv[])
{
    keepHeapForDays();
    QCoreApplication app(argc, argv);
    const AppPaths paths = AppPaths::fromApplication(line.dataDir, BuildInfo::installBinFolder());
    DayExport::Request request;
    request.logFolder = paths.logFolder();
    request.from = line.exportFrom;
    request.to = line.exportTo;
    request.out = line.exportFile;
    if (line.exportInflux) {
        request.format = DayExport::Format::Influx;
        PanelSettings panel;
        PanelSettingsFile::load(paths.windowIniPath(QStringLiteral("Panel1")), panel);
        request.panelLabel = panel.Naziv;
    } else {
        BasicSettings settings;
        SettingsFile::load(paths.settingsPath(), settings);
        request.labels = {settings.Naziv1, settings.Naziv2, settings.Naziv3, settings.Naziv4};
    }
    const DayExport::Result result = DayExport::run(
        request, [](const QString &note) { say(stderr, QStringLiteral("quenovars: ") + note); });
    switch (result.status) {
    case DayExport::Result::Status::Written:
        return 0;
    case DayExport::Result::Status::NoDayFile:
    case DayExport::Result::Status::DayUnreadable:
        say(stderr, QStringLiteral("quenovars: ") + result.message);
        return 2;
    case DayExport::Result::Status::CannotWrite:
        break;
    }
    say(stderr, QStringLiteral("quenovars: ") + result.message);
    return 1;
}

// --render-range draws a range of days from their summaries into an image and
// ends. It reads the day files (and the summaries kept beside them, made where
// they are missing) and writes the image. Exit code 2 when no day file is in
// the range, 1 when the image cannot be written.
int renderRange(const CommandLine &line, int argc, char *argv[])
{
    keepHeapForDays();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const AppPaths paths = AppPaths::fromApplication(line.dataDir, BuildInfo::installBinFolder());
    const SystemClock clock;
    SummaryCache summaries(paths.logFolder(), clock);
    if (const QString none =
            DayFile::noneIn(paths.logFolder(), line.renderRangeFrom, line.renderRangeTo);
        !none.isEmpty()) {
        say(stderr, QStringLiteral("quenovars: ") + none);
        return 2;
    }
    // Days seen for the first time are summarised on every core at once.
    summaries.prepare(line.renderRangeFrom.addDays(-1), line.renderRangeTo);
    const ChartSettings chart = ChartSettings::load(paths.windowIniPath(QStringLiteral("Chart")));
    const RangeImage::Page page{
        clock.now(), chart.unit,
        AlarmMarks::of(AlarmSettingsFile::load(paths.alarmSettingsPath()).settings, {}, {},
                       clock.now())};
    // Days drawn without their damaged lines are named, once each.
    QMap<QDate, QString> damaged;
    const Outcome saved = RangeImage::save(
        [&summaries, &damaged](const QDate &day, DaySummary::Detail detail) {
            std::shared_ptr<const DaySummary> summary = summaries.day(day, detail);
            if (summary && summary->damaged().any())
                damaged.insert(day, summary->damaged().describe(summaries.dayFilePath(day)));
            return summary;
        },
        line.renderRangeFrom, line.renderRangeTo, line.renderImage, line.renderSize, page);
    for (const QString &note : std::as_const(damaged))
        say(stderr, QStringLiteral("quenovars: ") + note);
    if (!saved.ok) {
        say(stderr, QStringLiteral("quenovars: ") + saved.reason);
        return 1;
    }
    return 0;
}

// --report writes the report of a range of days into a PDF and ends. It
// reads the day files, the alarm journal and the settings, and writes that
// file only. Exit code 2 when no day file is in the range or one is no log,
// 1 when the PDF cannot be written.
int reportDays(const CommandLine &line, int argc, char *argv[])
{
    keepHeapForDays();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const AppPaths paths = AppPaths::fromApplication(line.dataDir, BuildInfo::installBinFolder());
    const ReportSetup setup =
        ReportSetup::load(paths, line.reportFrom, line.reportTo, SystemClock().now());
    const PeriodReport::Result report = PeriodReport::make(setup.request);
    if (report.status != PeriodReport::Result::Status::Made) {
        say(stderr, QStringLiteral("quenovars: ") + report.message);
        return 2;
    }
    for (const QString &note : report.dayNotes + report.alarmNotes)
        say(stderr, QStringLiteral("quenovars: ") + note);
    const Outcome saved = ReportPage::savePdf(line.reportFile, report, setup);
    if (!saved.ok) {
        say(stderr, QStringLiteral("quenovars: ") + saved.reason);
        return 1;
    }
    return 0;
}
} // namespace

std::optional<int> HeadlessCommands::run(const CommandLine &line, int argc, char *argv[])
{
    if (line.help || line.version || line.autostart != CommandLine::Autostart::Unchanged)
        return answer(line, argc, argv);
    if (line.listPorts)
        return listPorts(line, argc, argv);
    if (!line.renderDay.isEmpty())
        return render(line, argc, argv);
    if (!line.exportFile.isEmpty())
        return exportDays(line, argc, argv);
    if (line.renderRangeFrom.isValid())
        return renderRange(line, argc, argv);
    if (!line.reportFile.isEmpty())
        return reportDays(line, argc, argv);
    return std::nullopt;
}
