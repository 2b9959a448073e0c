#include "history/ReportText.h"

#include "alarm/AlarmDescription.h"

#include <QLocale>

namespace ReportText {

namespace {
QString date(const QDate &day)
{
    return day.toString(QStringLiteral("dd.MM.yyyy"));
}

QString minuteOf(const QDateTime &when)
{
    return when.isValid() ? when.toString(QStringLiteral("dd.MM.yyyy HH:mm")) : QString();
}

QString limitLine(const char *sign, double limit, qint64 seconds, const QString &unit)
{
    return QLatin1String(sign) + QLatin1Char(' ') + value(limit, unit) + QStringLiteral(": ") +
           duration(seconds);
}
} // namespace

QString days(const QDate &from, const QDate &to)
{
    if (from == to)
        return date(from);
    return date(from) + QStringLiteral(" – ") + date(to);
}

QString duration(qint64 seconds)
{
    if (seconds <= 0)
        return QStringLiteral("0 s");
    struct Unit
    {
        qint64 seconds;
        const char *name;
    };
    static constexpr Unit units[] = {{86400, "d"}, {3600, "h"}, {60, "min"}, {1, "s"}};
    QStringList parts;
    for (const Unit &unit : units) {
        const qint64 count = seconds / unit.seconds;
        seconds %= unit.seconds;
        if (count > 0)
            parts << QString::number(count) + QLatin1Char(' ') + QLatin1String(unit.name);
    }
    return parts.join(QLatin1Char(' '));
}

QString counted(qint64 count, const char *one, const char *many)
{
    return QString::number(count) + QLatin1Char(' ') + QLatin1String(count == 1 ? one : many);
}

QString value(double value, const QString &unit)
{
    const QString number = AlarmDescription::number(value);
    return unit.isEmpty() ? number : number + QLatin1Char(' ') + unit;
}

QString completeness(const PeriodReport::Result &result)
{
    const QString taken = QString::number(result.readings) + QStringLiteral(" readings");
    if (result.expected <= 0)
        return taken;
    // Two decimals, cut rather than rounded, so a log that missed one
    // reading in ten thousand never shows 100 %.
    const qint64 hundredths = result.readings * 10000 / result.expected;
    return taken + QStringLiteral(" of %1 expected (%2.%3 %)")
                       .arg(result.expected)
                       .arg(hundredths / 100)
                       .arg(hundredths % 100, 2, 10, QLatin1Char('0'));
}

QString gapHeading(const PeriodReport::Result &result, int periodSeconds)
{
    return QStringLiteral("Gaps longer than %1 sampling periods (%2): %3")
        .arg(PeriodReport::GapPeriods)
        .arg(duration(qint64(PeriodReport::GapPeriods) * periodSeconds))
        .arg(result.gaps.size());
}

QString gap(const PeriodReport::Gap &gap)
{
    return gap.start.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) + QStringLiteral("   ") +
           duration(gap.seconds);
}

ProbeRow probeRow(int probe, const PeriodReport::Probe &stats, const QString &label,
                  const QString &unit)
{
    ProbeRow row;
    QString name = label.trimmed();
    if (name.endsWith(QLatin1Char(':')))
        name.chop(1);
    row.probe = QStringLiteral("V%1").arg(probe + 1, 2, 10, QLatin1Char('0'));
    if (!name.trimmed().isEmpty())
        row.probe += QLatin1Char(' ') + name.trimmed();
    row.readings = QString::number(stats.readings);
    if (stats.minimum) {
        row.minimum = value(stats.minimum->value, unit);
        row.minimumAt = minuteOf(stats.minimum->when);
    }
    if (stats.maximum) {
        row.maximum = value(stats.maximum->value, unit);
        row.maximumAt = minuteOf(stats.maximum->when);
    }
    if (stats.mean) {
        const QString number = QString::number(*stats.mean, 'f', 2);
        row.mean = unit.isEmpty() ? number : number + QLatin1Char(' ') + unit;
    }
    if (stats.upper)
        row.above = limitLine(">", *stats.upper, stats.secondsAbove, unit);
    if (stats.lower)
        row.below = limitLine("<", *stats.lower, stats.secondsBelow, unit);
    return row;
}

} // namespace ReportText
