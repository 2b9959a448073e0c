/*
 * Reads which periodic report the ini file asks for and works out the last whole week or month
 * before a given day. It then decides, from the saved mark, whether that period is still to be
 * reported. The mark is a small ini file holding the last day reported; loadMark reads it and
 * saveMark replaces it whole.
 */
#include "history/ScheduledReport.h"

#include "core/FileText.h"
#include "core/IniValue.h"
#include "core/SmallIniFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace ScheduledReport {

namespace {
const QString PeriodKey = QStringLiteral("Report/period");
const QString MarkKey = QStringLiteral("Report/last");
} // namespace

Loaded load(const QString &path)
{
    Loaded loaded;
    // A missing file is not a problem: the period stays None with nothing to say.
    if (!QFileInfo::exists(path))
        return loaded;
    const QString name = QFileInfo(path).fileName();
    const SmallIniFile file(path);
    if (!file.read().ok) {
        loaded.problem = QStringLiteral("%1 not used (%2): no weekly or monthly report")
                             .arg(name, file.read().reason);
        return loaded;
    }
    const QSettings ini(file.readPath(), QSettings::IniFormat);
    // Case and surrounding spaces are ignored, so " Week " counts as a week.
    const QString value = IniValue::text(ini, PeriodKey).trimmed().toLower();
    if (value == QLatin1String("week"))
        loaded.period = Period::Week;
    else if (value == QLatin1String("month"))
        loaded.period = Period::Month;
    else if (!value.isEmpty() && value != QLatin1String("none"))
        loaded.problem = QStringLiteral("%1: [Report] period=%2 is not none, week or month; no "
                                        "weekly or monthly report")
                             .arg(name, value);
    return loaded;
}

std::pair<QDate, QDate> lastWeek(const QDate &today)
{
    // dayOfWeek runs from 1 (Monday) to 7 (Sunday), so this is the Monday of today's week; on a
    // Monday it is today, and the week before is the seven days just gone.
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    return {monday.addDays(-7), monday.addDays(-1)};
}

std::pair<QDate, QDate> lastMonth(const QDate &today)
{
    const QDate first(today.year(), today.month(), 1);
    // addMonths takes January back to December of the year before.
    return {first.addMonths(-1), first.addDays(-1)};
}

std::optional<std::pair<QDate, QDate>> due(Period period, const QDate &today,
                                           const std::optional<QDate> &lastReported)
{
    if (period == Period::None || !today.isValid())
        return std::nullopt;
    const std::pair<QDate, QDate> last =
        period == Period::Week ? lastWeek(today) : lastMonth(today);
    // With a mark, any period ending after it is due, so missed prints are made up, but only the
    // latest whole period is returned. Without a mark, only the day after the period ends (a
    // Monday or a month's first) counts.
    const bool isDue = lastReported ? last.second > *lastReported : today == last.second.addDays(1);
    if (!isDue)
        return std::nullopt;
    return last;
}

std::optional<QDate> loadMark(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    const SmallIniFile file(path);
    if (!file.read().ok)
        return std::nullopt;
    const QSettings ini(file.readPath(), QSettings::IniFormat);
    // A mark that is not an ISO date counts as no mark at all.
    const QDate day = QDate::fromString(IniValue::text(ini, MarkKey).trimmed(), Qt::ISODate);
    if (!day.isValid())
        return std::nullopt;
    return day;
}

Outcome saveMark(const QString &path, const QDate &lastReported)
{
    return FileText::replaceFile(path, QStringLiteral("[Report]\nlast=") +
                                           lastReported.toString(Qt::ISODate) + QLatin1Char('\n'));
}

} // namespace ScheduledReport
