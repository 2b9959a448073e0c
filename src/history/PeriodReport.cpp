#include "history/PeriodReport.h"

#include "alarm/AlarmDescription.h"
#include "alarm/AlarmJournal.h"
#include "core/DayFile.h"
#include "graph/CAutoData4P.h"
#include "history/LoggedStep.h"
#include "history/ReadingMoments.h"

#include <algorithm>
#include <cmath>

namespace {
using Result = PeriodReport::Result;

constexpr qint64 NanosecondsPerSecond = 1'000'000'000;
constexpr qint64 NanosecondsPerMillisecond = 1'000'000;

Result failed(Result::Status status, QString message)
{
    Result result;
    result.status = status;
    result.message = std::move(message);
    return result;
}

// Moments on one line of nanoseconds since the epoch: the readings of one
// minute lie a fraction of a second apart, and sums of them stay exact.
qint64 nanosecondsOf(const ReadingMoments::Moment &moment)
{
    return moment.utcSeconds * NanosecondsPerSecond + moment.nanoseconds;
}

qint64 nanosecondsOf(const QDateTime &when)
{
    return when.toMSecsSinceEpoch() * NanosecondsPerMillisecond;
}

QDateTime localTime(qint64 nanoseconds)
{
    // Floor division, so that a moment before 1970 keeps its millisecond.
    const qint64 ms = nanoseconds >= 0 ? nanoseconds / NanosecondsPerMillisecond
                                       : (nanoseconds + 1) / NanosecondsPerMillisecond - 1;
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
}

qint64 wholeSeconds(qint64 nanoseconds)
{
    return (nanoseconds + NanosecondsPerSecond / 2) / NanosecondsPerSecond;
}

// The step a stretch of readings goes by: the sampling period set now when
// the readings agree with it, else their own. A day file keeps only the
// minute, and each missed reading lengthens the mean of the steps a little
// (a day missing one in ten reads 10 % long), so a mean a little above the
// period set is that period; one clearly shorter or longer was logged with
// another sampling time.
qint64 stepOf(const LoggedStep &logged, qint64 configured)
{
    const qint64 own = logged.nanoseconds();
    if (configured > 0 && own >= configured * 98 / 100 && own <= configured * 110 / 100)
        return configured;
    return own;
}

// The limits time outside is counted against: the lowest upper limit and the
// highest lower one, of those set.
std::optional<double> tighter(std::optional<double> a, std::optional<double> b, bool upper)
{
    if (!a || !b)
        return a ? a : b;
    return upper ? std::min(*a, *b) : std::max(*a, *b);
}

// One probe while its days are read: extremes kept as moments, made into
// local times once at the end.
struct ProbeTally
{
    qint64 readings = 0;
    double sum = 0;
    float minimum = 0;
    float maximum = 0;
    qint64 minimumAt = 0;
    qint64 maximumAt = 0;
    // Compared in single precision, as the alarms compare them, so that a
    // reading of 23.1 is not above a limit of 23.1.
    std::optional<float> upper;
    std::optional<float> lower;
    qint64 nanosecondsAbove = 0;
    qint64 nanosecondsBelow = 0;
};

// Where a reading stood against its probe's limits; it counts as outside
// until the next reading, which is not known until that one is read.
enum class Side : unsigned char
{
    Inside,
    Above,
    Below
};

// The readings in time order, across the day files: the time each spent
// outside its limits and the gaps between them.
class Timeline
{
public:
    Timeline(qint64 start, qint64 periodNanoseconds, std::array<ProbeTally, 4> &probes,
             std::vector<PeriodReport::Gap> &gaps)
        : m_previous(start), m_period(periodNanoseconds), m_probes(probes), m_gaps(gaps)
    {
    }

    // The next reading at `at`, each probe's side of its limits with it.
    void reading(qint64 at, const std::array<Side, 4> &sides)
    {
        reach(at);
        m_sides = sides;
    }

    // The period's end: the last reading counts up to it.
    void end(qint64 at) { reach(at); }

    // The step of the readings that come next (their day's own): a gap is
    // measured by it, and a reading counts outside its limits for one step
    // at most.
    void setPeriod(qint64 periodNanoseconds) { m_period = periodNanoseconds; }

private:
    void reach(qint64 at)
    {
        const qint64 step = at - m_previous;
        // Without a sampling period there is nothing to measure a gap or a
        // reading's share of time by.
        if (m_period > 0) {
            if (step > PeriodReport::GapPeriods * m_period)
                m_gaps.push_back({localTime(m_previous), wholeSeconds(step)});
            // A step back (the clock corrected) holds no time.
            const qint64 held = std::clamp<qint64>(step, 0, m_period);
            for (size_t k = 0; k < m_sides.size(); ++k) {
                if (m_sides[k] == Side::Above)
                    m_probes[k].nanosecondsAbove += held;
                else if (m_sides[k] == Side::Below)
                    m_probes[k].nanosecondsBelow += held;
            }
        }
        m_previous = at;
    }

    qint64 m_previous;
    qint64 m_period;
    std::array<ProbeTally, 4> &m_probes;
    std::vector<PeriodReport::Gap> &m_gaps;
    std::array<Side, 4> m_sides{}; // of the reading at m_previous; none at the start
};

// Sentences about a day's journal whose alarms may not all be listed.
void noteJournal(QStringList &notes, QDate day, const AlarmJournal::Events &read)
{
    const QString date = day.toString(Qt::ISODate);
    if (!read.read.ok)
        notes << QStringLiteral("%1; the alarms of %2 may not all be listed.")
                     .arg(read.read.reason, date);
    if (read.skipped == 1)
        notes << QStringLiteral("1 line of the alarm journal of %1 is no alarm event and is "
                                "left out.")
                     .arg(date);
    else if (read.skipped > 1)
        notes << QStringLiteral("%1 lines of the alarm journal of %2 are no alarm events and are "
                                "left out.")
                     .arg(read.skipped)
                     .arg(date);
    if (read.cut)
        notes << QStringLiteral("the alarm journal of %1 is longer than %2 MB; the alarms after "
                                "that are not listed.")
                     .arg(date)
                     .arg(AlarmJournal::MaxDayBytes >> 20);
}
} // namespace

PeriodReport::Result PeriodReport::make(const Request &request)
{
    if (QString none = DayFile::noneIn(request.logFolder, request.from, request.to);
        !none.isEmpty())
        return failed(Result::Status::NoDayFile, std::move(none));

    Result result;
    result.start = request.from.startOfDay();
    result.end = request.to.addDays(1).startOfDay();
    if (request.now.isValid() && request.now < result.end)
        result.end = std::max(request.now, result.start);
    const qint64 start = nanosecondsOf(result.start);
    const qint64 end = nanosecondsOf(result.end);
    const qint64 configured = qint64(std::max(request.periodSeconds, 0)) * NanosecondsPerSecond;

    std::array<ProbeTally, 4> probes;
    for (size_t k = 0; k < probes.size(); ++k) {
        const std::optional<AlarmSettings::Probe> &limits = request.alarms.probes[k];
        if (!limits)
            continue;
        result.probes[k].upper = tighter(limits->high, limits->highHigh, true);
        result.probes[k].lower = tighter(limits->low, limits->lowLow, false);
        if (result.probes[k].upper)
            probes[k].upper = float(*result.probes[k].upper);
        if (result.probes[k].lower)
            probes[k].lower = float(*result.probes[k].lower);
    }

    // Days after today have no file yet, and are not missing one; a file
    // dated after today was written while the clock was ahead.
    const QDate today = request.now.isValid() ? request.now.date() : QDate();
    // The nanoseconds of `day` inside the report's time.
    const auto spanOf = [&](QDate day) {
        const qint64 from = std::max(nanosecondsOf(day.startOfDay()), start);
        const qint64 to = std::min(nanosecondsOf(day.addDays(1).startOfDay()), end);
        return std::max<qint64>(to - from, 0);
    };
    // Each day is expected at its own step; the time of days without one
    // (no file, too few readings) at the period's, known at the end.
    double expectedAtOwnStep = 0;
    qint64 withoutStep = 0;
    LoggedStep periodStep;
    qint64 shortest = 0;
    qint64 longest = 0;

    Timeline timeline(start, configured, probes, result.gaps);
    const CAutoData4P loader;
    std::vector<qint64> moments;
    for (QDate day = request.from; day <= request.to; day = day.addDays(1)) {
        const bool future = today.isValid() && day > today;
        const CAutoData4P::Result loaded =
            loader.GetGraf1(DayFile::path(request.logFolder, day), GrafData());
        if (loaded.error && loaded.error->kind == LogTableError::Kind::Missing) {
            if (!future)
                result.missingDays.append(day);
            withoutStep += spanOf(day);
            continue;
        }
        if (loaded.error)
            return failed(Result::Status::DayUnreadable, loaded.error->describe());
        ++result.days;
        if (future)
            result.futureDays.append(day);
        if (loaded.damaged.any())
            result.dayNotes << loaded.damaged.describe(DayFile::path(request.logFolder, day));
        ReadingMoments placed(loaded.table, day);
        // A day file without a time of day (or without records) cannot be
        // placed: its day counts as one without readings.
        if (loaded.records == 0 || !placed.placed()) {
            withoutStep += spanOf(day);
            continue;
        }
        moments.resize(size_t(loaded.records));
        for (qint64 &at : moments)
            at = nanosecondsOf(placed.next());
        const LoggedStep logged = LoggedStep::of(moments);
        periodStep.add(logged);
        if (logged.known()) {
            const qint64 step = stepOf(logged, configured);
            expectedAtOwnStep += double(spanOf(day)) / double(step);
            if (!future)
                timeline.setPeriod(step);
            const qint64 seconds = (step + NanosecondsPerSecond / 2) / NanosecondsPerSecond;
            shortest = shortest > 0 ? std::min(shortest, seconds) : seconds;
            longest = std::max(longest, seconds);
        } else {
            withoutStep += spanOf(day);
        }
        const GrafData &table = loaded.table;
        for (int r = 0; r < loaded.records; ++r) {
            const qint64 at = moments[size_t(r)];
            std::array<Side, 4> sides{};
            for (int k = 0; k < GrafData::ValueColumns; ++k) {
                if (!table.hasValue(r, k))
                    continue;
                const float value = table.value(r, k);
                ProbeTally &p = probes[size_t(k)];
                if (p.readings == 0 || value < p.minimum) {
                    p.minimum = value;
                    p.minimumAt = at;
                }
                if (p.readings == 0 || value > p.maximum) {
                    p.maximum = value;
                    p.maximumAt = at;
                }
                ++p.readings;
                p.sum += double(value);
                if (p.upper && value > *p.upper)
                    sides[size_t(k)] = Side::Above;
                else if (p.lower && value < *p.lower)
                    sides[size_t(k)] = Side::Below;
            }
            // Readings dated ahead of now lie after the report's end: no
            // part of its completeness, its gaps or its time outside.
            if (future)
                continue;
            ++result.readings;
            timeline.reading(at, sides);
        }
    }
    timeline.end(end);

    const qint64 step = periodStep.known() ? stepOf(periodStep, configured) : configured;
    if (step > 0) {
        // Whole steps; the small allowance keeps a sum of exact days exact.
        result.expected =
            qint64(std::floor(expectedAtOwnStep + double(withoutStep) / double(step) + 1e-6));
    }
    result.shortestStep = shortest > 0 ? shortest : configured / NanosecondsPerSecond;
    result.longestStep = longest > 0 ? longest : configured / NanosecondsPerSecond;

    for (size_t k = 0; k < probes.size(); ++k) {
        const ProbeTally &p = probes[k];
        Probe &out = result.probes[k];
        out.readings = p.readings;
        out.secondsAbove = wholeSeconds(p.nanosecondsAbove);
        out.secondsBelow = wholeSeconds(p.nanosecondsBelow);
        if (p.readings == 0)
            continue;
        out.minimum = Extreme{p.minimum, localTime(p.minimumAt)};
        out.maximum = Extreme{p.maximum, localTime(p.maximumAt)};
        out.mean = p.sum / double(p.readings);
    }

    if (!request.journalFolder.isEmpty()) {
        const AlarmJournal journal(request.journalFolder);
        const QDate last = today.isValid() ? std::min(request.to, today) : request.to;
        for (QDate day = request.from; day <= last; day = day.addDays(1)) {
            const AlarmJournal::Events read = journal.readDay(day);
            noteJournal(result.alarmNotes, day, read);
            const QStringList list = AlarmDescription::dayList(read.events);
            if (!list.isEmpty())
                result.alarms.emplace_back(day, list);
        }
    }
    return result;
}
