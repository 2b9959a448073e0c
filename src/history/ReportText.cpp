/*
 * Words a PeriodReport result for the report page: dates, stretches of seconds from days down,
 * counts, values with their unit, completeness, the step, the gap heading, notes on future-dated
 * and damaged day files, and one table row per probe. The unnamed helpers build the date and limit
 * texts that the public functions share.
 */
#include "history/ReportText.h"

#include "alarm/AlarmDescription.h"

#include <QLocale>

#include <algorithm>

namespace ReportText {

namespace {
QString date(const QDate &day)
{
    return day.toString(QStringLiteral("dd.MM.yyyy"));
}

QString minuteOf(const QDateTime &when)
{
    // An invalid time gives an empty cell rather than a text.
    return when.isValid() ? when.toString(QStringLiteral("dd.MM.yyyy HH:mm")) : QString();
}

QString limitLine(const char *sign, double limit, qint64 seconds, const QString &unit)
{
    // With sign ">", 7800 seconds and unit "°C" this is "> ", then the limit as value() writes it,
    // then ": 2 h 10 min".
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

QString dayList(const QList<QDate> &days)
{
    QStringList parts;
    for (qsizetype i = 0; i < days.size();) {
        qsizetype last = i;
        // Only days in ascending order with no day between join a run; a repeated day breaks the
        // run and is listed again.
        while (last + 1 < days.size() && days[last + 1] == days[last].addDays(1))
            ++last;
        // Two days are as short written out as a run.
        if (last > i + 1) {
            // Three or more days: 24, 25 and 26 give last = i + 2 and one run, while 24 and 25
            // alone are written as two dates.
            parts << date(days[i]) + QStringLiteral("–") + date(days[last]);
        } else {
            for (qsizetype d = i; d <= last; ++d)
                parts << date(days[d]);
        }
        i = last + 1;
    }
    return parts.join(QStringLiteral(", "));
}

QString name(const QString &label)
{
    QString text = label.trimmed();
    // Only one closing colon goes, and trimming again after it turns " Cold room : " into "Cold
    // room".
    if (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return text.trimmed();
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
    // Each unit takes what is left over from the one before: 187405 s is 2 d (172800), 4 h
    // (14400), 3 min (180) and 25 s.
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
    // Only a count of exactly one takes the singular, so zero reads "0 gaps".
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
    const qint64 hundredths = std::min<qint64>(result.readings * 10000 / result.expected, 10000);
    // 9999 readings of 10000 give 9999 hundredths, "99.99 %"; more readings than expected are held
    // at 10000.
    return taken + QStringLiteral(" of %1 expected (%2.%3 %)")
                       .arg(result.expected)
                       .arg(hundredths / 100)
                       .arg(hundredths % 100, 2, 10, QLatin1Char('0'));
}

QString step(const PeriodReport::Result &result)
{
    if (result.shortestStep <= 0)
        return {};
    if (result.longestStep <= result.shortestStep)
        return duration(result.shortestStep);
    return duration(result.shortestStep) + QStringLiteral(" to ") + duration(result.longestStep);
}

QString gapHeading(const PeriodReport::Result &result)
{
    const qint64 periods = PeriodReport::GapPeriods;
    // The limit is GapPeriods times the shortest step, and also GapPeriods times the longest step
    // when the steps differ.
    QString limit = duration(periods * result.shortestStep);
    if (result.longestStep > result.shortestStep)
        limit += QStringLiteral(" to ") + duration(periods * result.longestStep);
    return QStringLiteral("Gaps longer than %1 sampling periods (%2): %3")
        .arg(periods)
        .arg(limit)
        .arg(result.gaps.size());
}

QString futureDays(const PeriodReport::Result &result)
{
    if (result.futureDays.isEmpty())
        return {};
    return QStringLiteral("Dated after today (the computer's clock was ahead when they were "
                          "written): %1. Their readings are in the probes' figures, not in the "
                          "completeness.")
        .arg(dayList(result.futureDays));
}

QStringList damagedDays(const PeriodReport::Result &result)
{
    QStringList sentences;
    // Empty notes are dropped; the rest get a capital first letter so they stand as sentences.
    for (const QString &note : result.dayNotes)
        if (!note.isEmpty())
            sentences << note.left(1).toUpper() + note.mid(1);
    return sentences;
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
    const QString shown = name(label);
    row.probe = QStringLiteral("V%1").arg(probe + 1, 2, 10, QLatin1Char('0'));
    if (!shown.isEmpty())
        row.probe += QLatin1Char(' ') + shown;
    row.readings = QString::number(stats.readings);
    // A probe without a minimum or maximum leaves both the value cell and the time cell empty.
    if (stats.minimum) {
        row.minimum = value(stats.minimum->value, unit);
        row.minimumAt = minuteOf(stats.minimum->when);
    }
    if (stats.maximum) {
        row.maximum = value(stats.maximum->value, unit);
        row.maximumAt = minuteOf(stats.maximum->when);
    }
    if (stats.mean) {
        // The mean is always written with two decimals, unlike value(): 4.3666 becomes "4.37".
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
