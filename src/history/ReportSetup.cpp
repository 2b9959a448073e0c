#include "history/ReportSetup.h"

#include "alarm/AlarmSettingsFile.h"
#include "core/AppPaths.h"
#include "core/BasicSettings.h"
#include "core/ChartSettings.h"
#include "core/ReadingScheduler.h"
#include "core/SettingsFile.h"
#include "core/SettingsFileReader.h"

namespace {
// The panel's label: the last of the four texts of the panel settings file
// (port, baud rate, address, label). No file, or one that cannot be read,
// names no panel.
QString panelLabel(const QString &path)
{
    SettingsFileReader reader(path);
    QString port, baud, address, label;
    if (reader.readText(port) && reader.readText(baud) && reader.readText(address) &&
        reader.readText(label))
        return label;
    return {};
}
} // namespace

ReportSetup ReportSetup::load(const AppPaths &paths, const QDate &from, const QDate &to,
                              const QDateTime &now)
{
    BasicSettings settings;
    SettingsFile::load(paths.settingsPath(), settings);

    ReportSetup setup;
    setup.request.logFolder = paths.logFolder();
    setup.request.journalFolder = paths.alarmJournalFolder();
    setup.request.from = from;
    setup.request.to = to;
    setup.request.periodSeconds = ReadingScheduler::periodOf(settings.STime);
    setup.request.alarms = AlarmSettingsFile::load(paths.alarmSettingsPath()).settings;
    setup.request.now = now;
    setup.printed = now;
    setup.unit = ChartSettings::load(paths.windowIniPath(QStringLiteral("Chart"))).unit;
    setup.labels = {settings.Naziv1, settings.Naziv2, settings.Naziv3, settings.Naziv4};
    setup.panel = panelLabel(paths.windowIniPath(QStringLiteral("Panel1")));
    return setup;
}
