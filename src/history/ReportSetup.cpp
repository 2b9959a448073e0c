/*
 * Gathers a report's inputs from the data folder: the folders come from the paths, the sampling
 * period and the four probe names from the basic settings, the limits from the alarm settings
 * file, the unit from the chart window's file and the panel label from the panel window's file.
 */
#include "history/ReportSetup.h"

#include "alarm/AlarmSettingsFile.h"
#include "core/AppPaths.h"
#include "core/BasicSettings.h"
#include "core/ChartSettings.h"
#include "core/PanelSettingsFile.h"
#include "core/SamplingPeriod.h"
#include "core/SettingsFile.h"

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
    setup.request.periodSeconds = SamplingPeriod::of(settings.STime);
    setup.request.alarms = AlarmSettingsFile::load(paths.alarmSettingsPath()).settings;
    setup.request.now = now;
    // One instant serves both as the request's now and as the printed time.
    setup.printed = now;
    setup.unit = ChartSettings::load(paths.windowIniPath(QStringLiteral("Chart"))).unit;
    setup.labels = {settings.Naziv1, settings.Naziv2, settings.Naziv3, settings.Naziv4};
    // The panel's label as "Settings" / "Panel1" keeps it; none without that
    // file (its default label would name no panel).
    PanelSettings panel;
    if (PanelSettingsFile::load(paths.windowIniPath(QStringLiteral("Panel1")), panel).ok)
        setup.panel = panel.Naziv;
    return setup;
}
