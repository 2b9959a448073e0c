/*
 * Turns each record's place in its day (fractional minutes after midnight, from the table's
 * summary) into a UTC instant with its local offset and nanoseconds, and writes moments as ISO
 * 8601 text. The constructor checks whether one offset holds for the whole day. When it does not,
 * `next` resolves each wall-clock minute separately and reuses the last answer within a minute. A
 * place lower than the one before marks a clock set back, so repeated times then take the later of
 * their two instants. `next` must be called in record order, since it advances `m_next`.
 */
#include "history/ReadingMoments.h"

#include "graph/LineSummary.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>

namespace {
constexpr qint64 SecondsPerDay = 86400;
constexpr qint64 NanosecondsPerMinute = 60'000'000'000;

// The local clock's offset from UTC at an instant.
qint32 offsetAt(qint64 utcSeconds)
{
    return qint32(QDateTime::fromSecsSinceEpoch(utcSeconds, Qt::LocalTime).offsetFromUtc());
}

void appendDigits(QByteArray &out, qint64 value, int digits)
{
    char text[20];
    for (int i = digits - 1; i >= 0; --i) {
        // Digits are filled from the right with zeros in front, so 7 at two digits gives "07".
        text[i] = char('0' + value % 10);
        value /= 10;
    }
    out.append(text, digits);
}
} // namespace

ReadingMoments::ReadingMoments(const GrafData &table, QDate day)
    : m_summary(&table.summary()), m_records(table.recordCount())
{
    // Without times or a valid day, every other member keeps its default.
    m_placed = m_summary->hasTimes() && day.isValid();
    if (!m_placed)
        return;
    // This is midnight counted as if it were UTC, which gives wall-clock seconds; each moment
    // subtracts an offset from it.
    m_midnight = QDateTime(day, QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
    // Offsets change twice a year at most: when a day before the first
    // reading and a day after the last have the same one, every reading
    // between has it too, and none is ambiguous.
    const auto [low, high] = m_summary->extent(m_records);
    const qint64 first = m_midnight + qint64(std::floor(low)) * 60;
    const qint64 last = m_midnight + qint64(std::floor(high)) * 60;
    const qint32 before = offsetAt(first - SecondsPerDay);
    m_fixedOffset = before == offsetAt(last + SecondsPerDay);
    m_offset = before;
}

ReadingMoments::Moment ReadingMoments::next()
{
    const double place = m_summary->placeOf(m_next, m_records);
    ++m_next;
    // A place that drops means the clock was set back; every later reading is on the second pass.
    if (place < m_lastPlace)
        m_secondPass = true;
    m_lastPlace = place;

    const double minute = std::floor(place);
    const qint64 wallMinute = m_midnight + qint64(minute) * 60;
    Moment moment;
    if (m_fixedOffset) {
        moment = {wallMinute - m_offset, 0, m_offset};
    } else {
        if (wallMinute != m_lastWallMinute || m_secondPass != m_lastSecondPass) {
            m_lastMinute = resolve(wallMinute, m_secondPass);
            m_lastWallMinute = wallMinute;
            m_lastSecondPass = m_secondPass;
        }
        moment = m_lastMinute;
    }
    // The clamp keeps rounding from reaching the next minute. For example, place 90.5 gives minute
    // 90 plus 30 seconds, with 0 nanoseconds.
    const qint64 within = std::clamp<qint64>(
        std::llround((place - minute) * double(NanosecondsPerMinute)), 0, NanosecondsPerMinute - 1);
    moment.utcSeconds += within / 1'000'000'000;
    moment.nanoseconds = qint32(within % 1'000'000'000);
    return moment;
}

ReadingMoments::Moment ReadingMoments::resolve(qint64 wall, bool secondPass) const
{
    // The offsets a day either side: any instant the clock showed `wall`
    // had one of them.
    const qint32 before = offsetAt(wall - SecondsPerDay);
    const qint32 after = offsetAt(wall + SecondsPerDay);
    Moment found[2];
    int count = 0;
    for (qint32 offset : {before, after}) {
        if (count > 0 && offset == found[0].offsetSeconds)
            continue;
        // An offset fits only if the instant it gives really has that offset.
        if (offsetAt(wall - offset) == offset)
            found[count++] = {wall - offset, 0, offset};
    }
    if (count == 0) {
        // Skipped by the clock: where it went on.
        const qint64 utc = wall - before;
        return {utc, 0, offsetAt(utc)};
    }
    // Ordering the instants earliest first lets the second pass take the later one.
    if (count == 2 && found[1].utcSeconds < found[0].utcSeconds)
        std::swap(found[0], found[1]);
    return count == 2 && secondPass ? found[1] : found[0];
}

void ReadingMoments::appendIso(QByteArray &out, const Moment &moment)
{
    const qint64 local = moment.utcSeconds + moment.offsetSeconds;
    // Floor division: instants before 1970 have negative seconds.
    const qint64 days = local >= 0 ? local / SecondsPerDay : (local + 1) / SecondsPerDay - 1;
    const qint64 second = local - days * SecondsPerDay;
    const QDate date = QDate::fromJulianDay(QDate(1970, 1, 1).toJulianDay() + days);
    appendDigits(out, date.year(), 4);
    out.append('-');
    appendDigits(out, date.month(), 2);
    out.append('-');
    appendDigits(out, date.day(), 2);
    out.append('T');
    appendDigits(out, second / 3600, 2);
    out.append(':');
    appendDigits(out, second / 60 % 60, 2);
    out.append(':');
    appendDigits(out, second % 60, 2);
    if (moment.nanoseconds != 0) {
        out.append('.');
        // Only milliseconds are written, so a nonzero value under one millisecond prints ".000".
        appendDigits(out, moment.nanoseconds / 1'000'000, 3);
    }
    // For example, −16200 seconds prints "-04:30".
    const qint32 offset = std::abs(moment.offsetSeconds);
    out.append(moment.offsetSeconds < 0 ? '-' : '+');
    appendDigits(out, offset / 3600, 2);
    out.append(':');
    appendDigits(out, offset / 60 % 60, 2);
}
