// Reports of made-up periods whose numbers are known: extremes planted at
// known moments, holes and missing days that must show as gaps, excursions
// beyond the limits (across midnight and across the clock's changes), a
// period still running, and the journal's alarms per day.
#include "history/PeriodReport.h"
#include "alarm/AlarmJournal.h"
#include "history/LoggedStep.h"
#include "history/ReportText.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <utility>

// Moments in failure messages as the operator reads them.
void PrintTo(const QDateTime &when, std::ostream *out)
{
    *out << when.toString(Qt::ISODate).toStdString();
}

namespace {

using Report = PeriodReport::Result;
// The four values of a reading in tenths ("21.5" is 215), absent where none.
using Tenths = std::array<std::optional<int>, 4>;
// The reading the logger took at a moment, or none.
using Sampler = std::function<std::optional<Tenths>(const QDateTime &when)>;

class ReportFiles
{
public:
    ReportFiles()
    {
        QDir(m_dir.path()).mkpath(QStringLiteral("log"));
        QDir(m_dir.path()).mkpath(QStringLiteral("journal"));
    }

    QString logFolder() const { return m_dir.filePath(QStringLiteral("log")); }
    QString journalFolder() const { return m_dir.filePath(QStringLiteral("journal")); }
    QString dayFile(QDate day) const
    {
        return QDir(logFolder()).filePath(day.toString(QStringLiteral("yyMMdd")) + ".txt");
    }

    static void write(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // A day sampled once a minute (or every `step` seconds) of real time
    // from its midnight to the next, each line's time as the computer's
    // clock showed it then (an hour twice on the day the clock goes back,
    // one hour fewer in spring).
    void writeDay(QDate day, const Sampler &sample, int step = 60) const
    {
        QByteArray bytes;
        const qint64 end = day.addDays(1).startOfDay().toSecsSinceEpoch();
        for (qint64 t = day.startOfDay().toSecsSinceEpoch(); t < end; t += step) {
            const QDateTime when = QDateTime::fromSecsSinceEpoch(t);
            const std::optional<Tenths> values = sample(when);
            if (!values)
                continue;
            bytes += '"' + when.toString(QStringLiteral("hh:mm")).toLatin1() + '"';
            for (const std::optional<int> &v : *values) {
                bytes += ',';
                if (v)
                    bytes += QByteArray::number(double(*v) / 10.0, 'f', 1);
            }
            bytes += "\r\n";
        }
        write(dayFile(day), bytes);
    }

private:
    QTemporaryDir m_dir;
};

QDateTime local(QDate day, int hour, int minute, int second = 0)
{
    return QDateTime(day, QTime(hour, minute, second));
}

PeriodReport::Request request(const ReportFiles &files, QDate from, QDate to, int periodSeconds)
{
    PeriodReport::Request r;
    r.logFolder = files.logFolder();
    r.from = from;
    r.to = to;
    r.periodSeconds = periodSeconds;
    return r;
}

std::vector<std::pair<QDateTime, qint64>> gapsOf(const Report &report)
{
    std::vector<std::pair<QDateTime, qint64>> out;
    for (const PeriodReport::Gap &gap : report.gaps)
        out.emplace_back(gap.start, gap.seconds);
    return out;
}

void expectExtreme(const std::optional<PeriodReport::Extreme> &extreme, float value,
                   const QDateTime &when, const char *what)
{
    ASSERT_TRUE(extreme.has_value()) << what;
    EXPECT_EQ(extreme->value, value) << what;
    EXPECT_EQ(extreme->when, when) << what << " at " << extreme->when.toString().toStdString();
    // Shown as the operator's clock showed it.
    EXPECT_EQ(extreme->when.offsetFromUtc(), when.offsetFromUtc()) << what;
}

TEST(PeriodReport, ExtremesMeanCompletenessAndGapsOfThreeDays)
{
    ASSERT_EQ(qgetenv("TZ"), "Europe/Berlin");
    ReportFiles files;
    const QDate first(2026, 12, 11);
    const QDate third(2026, 12, 13);
    // The first day begins at 06:00 and has no readings from 10:01 to 11:29;
    // the second has no file; the third ends at 19:59.
    // V01 20.0 with a low and a high planted (the high twice), V02 only on the
    // third day, V03 the same all through, V04 never.
    files.writeDay(first, [&](const QDateTime &when) -> std::optional<Tenths> {
        const QTime t = when.time();
        if (t < QTime(6, 0) || (t > QTime(10, 0) && t < QTime(11, 30)))
            return std::nullopt;
        return Tenths{t == QTime(14, 2) ? 405 : 200, std::nullopt, 50, std::nullopt};
    });
    files.writeDay(third, [&](const QDateTime &when) -> std::optional<Tenths> {
        const QTime t = when.time();
        // Two readings short at 05:01 and 05:02: three periods apart is no gap yet.
        if (t >= QTime(20, 0) || t == QTime(5, 1) || t == QTime(5, 2))
            return std::nullopt;
        const int v01 = t == QTime(3, 17) ? -55 : t == QTime(8, 0) ? 405 : 200;
        return Tenths{v01, 215, 50, std::nullopt};
    });

    const Report report = PeriodReport::make(request(files, first, third, 60));
    ASSERT_EQ(report.status, Report::Status::Made) << report.message.toStdString();
    EXPECT_EQ(report.start, local(first, 0, 0));
    EXPECT_EQ(report.end, local(third.addDays(1), 0, 0));
    EXPECT_EQ(report.days, 2);
    EXPECT_EQ(report.missingDays, QList<QDate>{first.addDays(1)});

    // 06:00-23:59 less the 89 minutes of the hole, and 00:00-19:59 less two.
    const qint64 readings = 18 * 60 - 89 + 20 * 60 - 2;
    EXPECT_EQ(report.readings, readings);
    EXPECT_EQ(report.expected, 3 * 24 * 60);

    const std::array<PeriodReport::Probe, 4> &p = report.probes;
    EXPECT_EQ(p[0].readings, readings);
    expectExtreme(p[0].minimum, -5.5f, local(third, 3, 17), "V01 minimum");
    expectExtreme(p[0].maximum, 40.5f, local(first, 14, 2), "V01 maximum (its first time)");
    ASSERT_TRUE(p[0].mean.has_value());
    EXPECT_EQ(*p[0].mean, (20.0 * double(readings - 3) - 5.5 + 2 * 40.5) / double(readings));

    EXPECT_EQ(p[1].readings, 20 * 60 - 2);
    expectExtreme(p[1].minimum, 21.5f, local(third, 0, 0), "V02 minimum");
    expectExtreme(p[1].maximum, 21.5f, local(third, 0, 0), "V02 maximum");
    EXPECT_EQ(p[1].mean, 21.5);

    // Never changing: both extremes are the first reading.
    expectExtreme(p[2].minimum, 5.0f, local(first, 6, 0), "V03 minimum");
    expectExtreme(p[2].maximum, 5.0f, local(first, 6, 0), "V03 maximum");

    EXPECT_EQ(p[3].readings, 0);
    EXPECT_FALSE(p[3].minimum || p[3].maximum || p[3].mean);

    // No limits were given: nothing outside them.
    for (const PeriodReport::Probe &probe : p) {
        EXPECT_FALSE(probe.upper || probe.lower);
        EXPECT_EQ(probe.secondsAbove + probe.secondsBelow, 0);
    }

    const std::vector<std::pair<QDateTime, qint64>> gaps{
        {local(first, 0, 0), 6 * 3600},         // before the first reading
        {local(first, 10, 0), 90 * 60},         // the hole
        {local(first, 23, 59), 24 * 3600 + 60}, // the missing day
        {local(third, 19, 59), 4 * 3600 + 60},  // after the last reading
    };
    EXPECT_EQ(gapsOf(report), gaps);
    EXPECT_TRUE(report.alarms.empty());
    EXPECT_TRUE(report.alarmNotes.isEmpty());
}

// Two whole days at a reading a minute, but none from 15:01 to 15:59 on the
// second; excursions planted beyond each probe's limits.
void writeExcursions(const ReportFiles &files, QDate first)
{
    const QDate second = first.addDays(1);
    const auto sample = [&](const QDateTime &when) -> std::optional<Tenths> {
        const QDate day = when.date();
        const QTime t = when.time();
        if (day == second && t > QTime(15, 0) && t < QTime(16, 0))
            return std::nullopt;
        // V01 above across midnight (23:50 to 00:09), on its upper limit at
        // noon (not above), below from 12:00 to 12:04 the next day.
        int v01 = 200;
        if ((day == first && t >= QTime(23, 50)) || (day == second && t < QTime(0, 10)))
            v01 = 310;
        else if (day == first && t == QTime(12, 0))
            v01 = 300;
        else if (day == second && t >= QTime(12, 0) && t < QTime(12, 5))
            v01 = 95;
        // V02 reads its limit of 23.1 (as a float: not above) but for half
        // an hour, and once below.
        int v02 = 231;
        if (day == first && t >= QTime(8, 0) && t < QTime(8, 30))
            v02 = 232;
        else if (day == second && t == QTime(3, 0))
            v02 = -25;
        // V03 above just before the hole and at the period's last reading:
        // neither counts beyond one sampling period.
        const bool v03Above = day == second && (t == QTime(15, 0) || t == QTime(23, 59));
        return Tenths{v01, v02, v03Above ? 510 : 450, 1000};
    };
    files.writeDay(first, sample);
    files.writeDay(second, sample);
}

AlarmSettings excursionLimits()
{
    AlarmSettings alarms;
    AlarmSettings::Probe v01;
    v01.high = 30;
    v01.highHigh = 35;
    v01.low = 10;
    AlarmSettings::Probe v02;
    v02.highHigh = 23.1;
    v02.lowLow = -2;
    AlarmSettings::Probe v03;
    v03.high = 50;
    alarms.probes = {v01, v02, v03, std::nullopt};
    return alarms;
}

struct OutsideCase
{
    int periodSeconds;
    std::array<qint64, 4> above;
    std::array<qint64, 4> below;
    qint64 expected;
    size_t gaps;
};

TEST(PeriodReport, TimeBeyondTheLimitsCountsEachReadingUpToOnePeriod)
{
    ReportFiles files;
    const QDate first(2026, 12, 11);
    writeExcursions(files, first);
    // A reading a minute: 20 minutes above across midnight, 5 below, and a
    // reading before the hole counts one step, not the hole. The readings'
    // own step counts, whatever the sampling time is set to now (a longer
    // one, none).
    const OutsideCase cases[] = {
        {60, {1200, 1800, 120, 0}, {300, 60, 0, 0}, 2 * 1440, 1},
        {68, {1200, 1800, 120, 0}, {300, 60, 0, 0}, 2 * 1440, 1},
        {0, {1200, 1800, 120, 0}, {300, 60, 0, 0}, 2 * 1440, 1},
    };
    for (const OutsideCase &c : cases) {
        SCOPED_TRACE(c.periodSeconds);
        PeriodReport::Request r = request(files, first, first.addDays(1), c.periodSeconds);
        r.alarms = excursionLimits();
        const Report report = PeriodReport::make(r);
        ASSERT_EQ(report.status, Report::Status::Made) << report.message.toStdString();
        EXPECT_EQ(report.expected, c.expected);
        EXPECT_EQ(report.gaps.size(), c.gaps);
        for (size_t k = 0; k < 4; ++k) {
            EXPECT_EQ(report.probes[k].secondsAbove, c.above[k]) << "V0" << k + 1;
            EXPECT_EQ(report.probes[k].secondsBelow, c.below[k]) << "V0" << k + 1;
        }
        // The extremes do not depend on sampling.
        expectExtreme(report.probes[0].maximum, 31.0f, local(first, 23, 50), "V01 maximum");
        expectExtreme(report.probes[0].minimum, 9.5f, local(first.addDays(1), 12, 0),
                      "V01 minimum");
    }

    // The limits counted against: the tighter of each pair set.
    PeriodReport::Request r = request(files, first, first.addDays(1), 60);
    r.alarms = excursionLimits();
    const Report report = PeriodReport::make(r);
    const std::array<std::pair<std::optional<double>, std::optional<double>>, 4> limits{{
        {30.0, 10.0},
        {23.1, -2.0},
        {50.0, std::nullopt},
        {std::nullopt, std::nullopt},
    }};
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(report.probes[k].upper, limits[k].first) << "V0" << k + 1;
        EXPECT_EQ(report.probes[k].lower, limits[k].second) << "V0" << k + 1;
    }
}

TEST(PeriodReport, APeriodStillRunningEndsNow)
{
    ReportFiles files;
    const QDate first(2026, 12, 12);
    const QDate today = first.addDays(1);
    const Sampler allDay = [](const QDateTime &) { return Tenths{200, 200, 200, 200}; };
    files.writeDay(first, allDay);
    // Today's file so far: up to 09:59.
    files.writeDay(today, [](const QDateTime &when) -> std::optional<Tenths> {
        if (when.time() >= QTime(10, 0))
            return std::nullopt;
        return Tenths{200, 200, 200, 200};
    });

    PeriodReport::Request r = request(files, first, today.addDays(1), 60);
    r.now = local(today, 10, 30, 30);
    const Report report = PeriodReport::make(r);
    ASSERT_EQ(report.status, Report::Status::Made) << report.message.toStdString();
    EXPECT_EQ(report.end, r.now);
    // Tomorrow has no file yet, and is not missing one.
    EXPECT_TRUE(report.missingDays.isEmpty());
    EXPECT_EQ(report.readings, 1440 + 600);
    // 34 h 30 min 30 s: 2070 whole periods.
    EXPECT_EQ(report.expected, 2070);
    EXPECT_EQ(gapsOf(report),
              (std::vector<std::pair<QDateTime, qint64>>{{local(today, 9, 59), 31 * 60 + 30}}));

    // A reading above its limit just before now counts only up to now.
    AlarmSettings alarms;
    alarms.probes[0] = AlarmSettings::Probe{};
    alarms.probes[0]->high = 10;
    r.alarms = alarms;
    r.now = local(today, 9, 59, 20);
    const Report cut = PeriodReport::make(r);
    EXPECT_EQ(cut.probes[0].secondsAbove, (1440 + 599) * 60 + 20);
    EXPECT_TRUE(cut.gaps.empty());
}

struct ClockChange
{
    QDate day;
    int hours;
    int offsetAtPlanted; // the clock's offset at 01:30 UTC that day
};

TEST(PeriodReport, DaysOfAClockChangeCountTheirRealHours)
{
    ASSERT_EQ(qgetenv("TZ"), "Europe/Berlin");
    // Back on 25 October (02:00-02:59 twice), forward on 29 March (no 02:xx).
    const ClockChange changes[] = {
        {QDate(2026, 10, 25), 25, 3600},
        {QDate(2026, 3, 29), 23, 7200},
    };
    for (const ClockChange &c : changes) {
        SCOPED_TRACE(c.day.toString(Qt::ISODate).toStdString());
        ReportFiles files;
        const QDateTime planted(c.day, QTime(1, 30), Qt::UTC);
        const QDateTime aboveFrom(c.day, QTime(0, 50), Qt::UTC);
        const QDateTime aboveTo(c.day, QTime(1, 10), Qt::UTC);
        files.writeDay(c.day, [&](const QDateTime &when) -> std::optional<Tenths> {
            const bool above = when >= aboveFrom && when < aboveTo;
            return Tenths{when == planted ? 300 : 200, above ? 400 : 200, std::nullopt,
                          std::nullopt};
        });
        PeriodReport::Request r = request(files, c.day, c.day, 60);
        r.alarms.probes[1] = AlarmSettings::Probe{};
        r.alarms.probes[1]->high = 30;
        const Report report = PeriodReport::make(r);
        ASSERT_EQ(report.status, Report::Status::Made) << report.message.toStdString();
        EXPECT_EQ(report.start.secsTo(report.end), c.hours * 3600);
        EXPECT_EQ(report.readings, c.hours * 60);
        EXPECT_EQ(report.expected, c.hours * 60);
        EXPECT_EQ(report.gaps.size(), 0u);
        ASSERT_TRUE(report.probes[0].maximum.has_value());
        EXPECT_EQ(report.probes[0].maximum->when.toSecsSinceEpoch(), planted.toSecsSinceEpoch());
        EXPECT_EQ(report.probes[0].maximum->when.offsetFromUtc(), c.offsetAtPlanted);
        // Twenty minutes of real time across the clock's step.
        EXPECT_EQ(report.probes[1].secondsAbove, 20 * 60);
    }
}

AlarmEvent event(const QDateTime &when, const QString &source, AlarmCondition condition,
                 AlarmEventKind kind, std::optional<double> value = {},
                 std::optional<double> limit = {})
{
    return {when, source, condition, kind, value, limit};
}

TEST(PeriodReport, AlarmsOfTheJournalArePerDayWithNotesForWhatCouldNotBeRead)
{
    ReportFiles files;
    const QDate first(2026, 12, 11);
    files.writeDay(first, [](const QDateTime &) { return Tenths{200, 200, 200, 200}; });
    AlarmJournal journal(files.journalFolder());
    const QString v01 = QStringLiteral("V01");
    const QString panel = QStringLiteral("Panel");
    const std::vector<AlarmEvent> events{
        event(local(first, 8, 0, 10), v01, AlarmCondition::High, AlarmEventKind::Active, 81.5, 80),
        event(local(first, 8, 30, 5), v01, AlarmCondition::High, AlarmEventKind::Cleared, 79.0, 80),
        event(local(first.addDays(2), 9, 0), panel, AlarmCondition::PanelLost,
              AlarmEventKind::Active),
        // Only acknowledged that day: no alarm of its own to list.
        event(local(first.addDays(3), 7, 0), panel, AlarmCondition::PanelLost,
              AlarmEventKind::Acknowledged),
    };
    ASSERT_TRUE(journal.append(events).written.ok);
    // The second day's journal cannot be read; the third has a damaged line.
    ASSERT_TRUE(QDir().mkpath(journal.filePathFor(first.addDays(1))));
    QFile third(journal.filePathFor(first.addDays(2)));
    ASSERT_TRUE(third.open(QIODevice::Append));
    third.write("not an event\r\n");
    third.close();

    PeriodReport::Request r = request(files, first, first.addDays(3), 60);
    r.journalFolder = files.journalFolder();
    const Report report = PeriodReport::make(r);
    ASSERT_EQ(report.status, Report::Status::Made) << report.message.toStdString();
    const std::vector<std::pair<QDate, QStringList>> alarms{
        {first, {QStringLiteral("08:00 V01 High 81.5 > 80, cleared 08:30")}},
        {first.addDays(2), {QStringLiteral("09:00 Panel lost, still active")}},
    };
    EXPECT_EQ(report.alarms, alarms);
    ASSERT_EQ(report.alarmNotes.size(), 2) << report.alarmNotes.join('\n').toStdString();
    EXPECT_TRUE(report.alarmNotes[0].contains(
        QDir::toNativeSeparators(journal.filePathFor(first.addDays(1)))))
        << report.alarmNotes[0].toStdString();
    EXPECT_TRUE(report.alarmNotes[0].contains(QStringLiteral("2026-12-12")));
    EXPECT_EQ(report.alarmNotes[1],
              QStringLiteral("1 line of the alarm journal of 2026-12-13 is no alarm event and is "
                             "left out."));

    // Without a journal folder the report lists no alarms.
    r.journalFolder.clear();
    const Report without = PeriodReport::make(r);
    EXPECT_TRUE(without.alarms.empty());
    EXPECT_TRUE(without.alarmNotes.isEmpty());
}

// The step of readings from their moments: the mean of the usual steps,
// a hole and a step back left out.
TEST(LoggedStep, IsTheMeanOfTheUsualSteps)
{
    constexpr qint64 s = 1'000'000'000;
    // Readings every 68 s as a day file keeps them: at their minutes.
    std::vector<qint64> minutes;
    for (qint64 t = 0; t < 86400; t += 68)
        minutes.push_back(t / 60 * 60 * s);
    const struct
    {
        const char *what;
        std::vector<qint64> moments;
        qint64 nanoseconds;
    } cases[] = {
        {"none", {}, 0},
        {"one reading", {5 * s}, 0},
        {"two at one moment", {5 * s, 5 * s}, 0},
        {"even", {0, 10 * s, 20 * s, 30 * s}, 10 * s},
        {"a hole", {0, 10 * s, 20 * s, 320 * s, 330 * s}, 10 * s},
        {"a step back", {0, 10 * s, 20 * s, 5 * s, 15 * s}, 10 * s},
        {"68 s at whole minutes", minutes,
         (minutes.back() - minutes.front()) / qint64(minutes.size() - 1)},
    };
    for (const auto &c : cases) {
        const LoggedStep step = LoggedStep::of(c.moments);
        EXPECT_EQ(step.known(), c.nanoseconds > 0) << c.what;
        EXPECT_EQ(step.nanoseconds(), c.nanoseconds) << c.what;
    }
    EXPECT_EQ(LoggedStep::of(minutes).seconds(), 68);
    // Two stretches together: the mean over both.
    LoggedStep both = LoggedStep::of({0, 10 * s, 20 * s});
    both.add(LoggedStep::of({0, 40 * s}));
    EXPECT_EQ(both.nanoseconds(), 20 * s);
}

struct LoggedCase
{
    int loggedEvery; // seconds between the readings in the day files
    int samplingNow; // the sampling period set now
    int holeFrom;    // a hole from this second of the second day (-1: none)...
    int holeSeconds; // ...this long
};

// Two days logged at one step, reported with the sampling time set to
// another: the report goes by the readings' own step, so the log is never
// more than complete and a hole is a gap at the step the readings had.
TEST(PeriodReport, TheStepIsTheReadingsOwnNotTheSamplingTimeSetNow)
{
    const QDate first(2026, 12, 8);
    const LoggedCase cases[] = {
        {60, 68, -1, 0},         // STime 60 now, the days logged at 52
        {68, 60, -1, 0},         // a step that is no whole minute
        {10, 308, 3600, 300},    // a five-minute hole in 10 s readings
        {18, 0, -1, 0},          // not sampling now
        {308, 18, 7200, 1800},   // sampling shortened since
        {300, 308, 36000, 3600}, // an hour's hole in 5-minute readings
    };
    for (const LoggedCase &c : cases) {
        SCOPED_TRACE(c.loggedEvery);
        ReportFiles files;
        const auto sample = [&](const QDateTime &when) -> std::optional<Tenths> {
            const qint64 second = first.addDays(1).startOfDay().secsTo(when);
            if (c.holeFrom >= 0 && second >= c.holeFrom && second < c.holeFrom + c.holeSeconds)
                return std::nullopt;
            return Tenths{200, 200, 200, 200};
        };
        files.writeDay(first, sample, c.loggedEvery);
        files.writeDay(first.addDays(1), sample, c.loggedEvery);
        const Report report =
            PeriodReport::make(request(files, first, first.addDays(1), c.samplingNow));
        ASSERT_EQ(report.status, Report::Status::Made) << report.message.toStdString();
        EXPECT_EQ(report.shortestStep, c.loggedEvery);
        EXPECT_EQ(report.longestStep, c.loggedEvery);
        // Every step of the two days, less those of the hole; the day file's
        // minutes leave the count a step either way.
        const double steps = 2 * 86400.0 / c.loggedEvery;
        EXPECT_NEAR(double(report.expected), steps, 1.0);
        const double missed = double(c.holeSeconds) / c.loggedEvery;
        EXPECT_NEAR(double(report.readings), steps - missed, 1.0);
        // Never more than complete.
        const QRegularExpressionMatch percent =
            QRegularExpression(QStringLiteral("\\(([0-9.]+) %\\)"))
                .match(ReportText::completeness(report));
        ASSERT_TRUE(percent.hasMatch()) << ReportText::completeness(report).toStdString();
        EXPECT_LE(percent.captured(1).toDouble(), 100.0) << percent.captured(0).toStdString();
        if (c.holeFrom < 0) {
            EXPECT_TRUE(report.gaps.empty()) << report.gaps.size() << " gaps";
        } else {
            ASSERT_EQ(report.gaps.size(), 1u);
            // From the last reading before the hole (its minute) to the first after.
            EXPECT_NEAR(double(report.gaps[0].seconds), c.holeSeconds + c.loggedEvery,
                        60.0 + c.loggedEvery);
        }
    }

    // Days logged at different steps: each day expected at its own.
    ReportFiles files;
    const Sampler all = [](const QDateTime &) { return Tenths{200, 200, 200, 200}; };
    files.writeDay(first, all, 10);
    files.writeDay(first.addDays(1), all, 60);
    const Report mixed = PeriodReport::make(request(files, first, first.addDays(1), 308));
    EXPECT_EQ(mixed.shortestStep, 10);
    EXPECT_EQ(mixed.longestStep, 60);
    EXPECT_EQ(mixed.readings, 8640 + 1440);
    EXPECT_EQ(mixed.expected, 8640 + 1440);
    EXPECT_TRUE(mixed.gaps.empty());
}

// A day file dated after today (written while the clock was ahead) is read
// as an export reads it, and named; the days after today without a file are
// not missing, and the completeness ends now.
TEST(PeriodReport, ADayFileDatedAfterTodayIsReadAndNamed)
{
    ReportFiles files;
    const QDate today(2026, 12, 13);
    const QDate ahead = today.addDays(2);
    files.writeDay(today, [](const QDateTime &when) -> std::optional<Tenths> {
        if (when.time() >= QTime(12, 0))
            return std::nullopt;
        return Tenths{200, 200, 200, 200};
    });
    files.writeDay(ahead, [&](const QDateTime &when) -> std::optional<Tenths> {
        return Tenths{when.time() == QTime(9, 0) ? 555 : 200, 200, 200, 200};
    });
    PeriodReport::Request r = request(files, today, today.addDays(3), 60);
    r.now = local(today, 12, 0);
    const Report report = PeriodReport::make(r);
    ASSERT_EQ(report.status, Report::Status::Made) << report.message.toStdString();
    EXPECT_EQ(report.futureDays, QList<QDate>{ahead});
    EXPECT_TRUE(report.missingDays.isEmpty());
    EXPECT_EQ(report.days, 2);
    EXPECT_EQ(report.end, r.now);
    EXPECT_EQ(report.readings, 720);
    EXPECT_EQ(report.expected, 720);
    EXPECT_TRUE(report.gaps.empty());
    EXPECT_EQ(report.probes[0].readings, 720 + 1440);
    expectExtreme(report.probes[0].maximum, 55.5f, local(ahead, 9, 0), "V01 maximum");
}

TEST(PeriodReport, PeriodsWithoutAUsableLog)
{
    ReportFiles files;
    const QDate first(2026, 12, 1);
    files.writeDay(first, [](const QDateTime &) { return Tenths{200, 200, 200, 200}; });

    // Not one day file in the range.
    Report report = PeriodReport::make(request(files, first.addDays(1), first.addDays(30), 60));
    EXPECT_EQ(report.status, Report::Status::NoDayFile);
    EXPECT_TRUE(report.message.contains(QStringLiteral("2026-12-02")) &&
                report.message.contains(QStringLiteral("2026-12-31")))
        << report.message.toStdString();

    // A day file that is no log, after a good one.
    ReportFiles::write(files.dayFile(first.addDays(1)), QByteArray("\0\x01\x02junk", 7));
    report = PeriodReport::make(request(files, first, first.addDays(1), 60));
    EXPECT_EQ(report.status, Report::Status::DayUnreadable);
    EXPECT_TRUE(report.message.contains(QStringLiteral("261202.txt")))
        << report.message.toStdString();

    // An empty day file (the logger started, then took no reading) is a day
    // without readings: the whole day is a gap.
    ReportFiles::write(files.dayFile(first.addDays(2)), {});
    report = PeriodReport::make(request(files, first.addDays(2), first.addDays(2), 60));
    ASSERT_EQ(report.status, Report::Status::Made) << report.message.toStdString();
    EXPECT_EQ(report.days, 1);
    EXPECT_TRUE(report.missingDays.isEmpty());
    EXPECT_EQ(report.readings, 0);
    EXPECT_EQ(report.expected, 1440);
    EXPECT_EQ(gapsOf(report),
              (std::vector<std::pair<QDateTime, qint64>>{{local(first.addDays(2), 0, 0), 86400}}));
    EXPECT_FALSE(report.probes[0].minimum.has_value());
}

} // namespace
