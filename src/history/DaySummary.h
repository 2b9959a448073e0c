#pragma once

#include "core/Outcome.h"
#include "graph/CAutoData4P.h"
#include "graph/GrafData.h"
#include "graph/LineSummary.h"

#include <QString>
#include <algorithm>
#include <array>
#include <limits>
#include <vector>

// One day file boiled down for charts and reports over many days: for each
// probe and each minute the lowest and highest reading, their sum and count,
// and from those each hour and the whole day.
//
// A reading counts in the minute where the day chart places it (LineSummary):
// its time of day, a file that runs on past midnight going on into a second
// day's minutes (1440 and up). When the clock was set back (daylight saving
// time ending), the repeated hour's readings lie at their own times, so they
// count in the same minutes as the first hour's: the minute then holds both.
// Readings placed beyond the second day (a file of several days) are counted
// as not placed and left out.
//
// Today's file grows by a record every few seconds: update() reads only what
// was appended since the last update, as long as the summary keeps the table
// it read (keepTable()).
class DaySummary
{
public:
    static constexpr int Probes = 4;
    static constexpr int MinutesPerDay = 24 * 60;
    static constexpr int MaxMinutes = 2 * MinutesPerDay;
    static constexpr int MaxHours = MaxMinutes / 60;

    // The readings of one probe in some stretch of time.
    struct Stat
    {
        float min = std::numeric_limits<float>::infinity();
        float max = -std::numeric_limits<float>::infinity();
        double sum = 0;
        quint32 count = 0;

        bool isEmpty() const { return count == 0; }
        double mean() const { return count ? sum / count : 0.0; }
        void add(float value)
        {
            min = std::min(min, value);
            max = std::max(max, value);
            sum += value;
            ++count;
        }
        void add(const Stat &other)
        {
            min = std::min(min, other.min);
            max = std::max(max, other.max);
            sum += other.sum;
            count += other.count;
        }
        friend bool operator==(const Stat &, const Stat &) = default;
    };
    // The four probes over the same stretch.
    using Slot = std::array<Stat, Probes>;
    // How fine a summary is asked for: hours (and days) are enough for a
    // chart whose columns are whole hours or more, and take a thirtieth of
    // the memory and reading of the minutes.
    enum class Detail
    {
        Hours,
        Minutes
    };
    // The day file's content a summary was made from: its length and
    // CRC-32; bytes -1 when not known (a summary that grew record by record,
    // or one made from stored numbers).
    struct Content
    {
        qint64 bytes = -1;
        quint32 crc = 0;
        bool known() const { return bytes >= 0; }
        friend bool operator==(const Content &, const Content &) = default;
    };
    static void add(Slot &to, const Slot &from);
    static bool isEmpty(const Slot &slot);

    DaySummary();

    // Brings the summary up to the day file at `path`: only the records
    // appended since the last update when it kept its table and the file has
    // only grown, else the whole file again. A file that cannot be read (or
    // holds no record) leaves an empty summary and says why.
    Outcome update(const QString &path);
    // Whether update() keeps the table it read, so that the next update of a
    // growing file reads only its new lines (today's file); days that no
    // longer grow are summarised without it (a year of tables would not fit).
    void keepTable(bool keep);
    bool keepsTable() const { return m_keepTable; }

    // Minutes 0 .. minuteCount() - 1: MinutesPerDay, or more when readings
    // were placed past midnight; none in a summary of hours only.
    int minuteCount() const { return int(m_minutes.size()); }
    bool hasMinutes() const { return !m_minutes.empty(); }
    // Whether readings were placed past the day's midnight (minutes 1440 and
    // up, hours 24 and up).
    bool spills() const { return m_spills; }
    const Slot &minute(int m) const { return m_minutes[size_t(m)]; }
    // Hours 0 .. MaxHours - 1 (24 and up past midnight, mostly empty).
    const Slot &hour(int h) const { return m_hours[size_t(h)]; }
    // Every reading of the file, those of its own day (minutes below
    // MinutesPerDay), and those placed on the day after it.
    Slot day() const;
    const Slot &ownDay() const { return m_ownDay; }
    const Slot &nextDay() const { return m_nextDay; }
    // Records read from the file (with or without values), and of them the
    // ones placed beyond the second day.
    qint64 records() const { return m_records; }
    qint64 unplaced() const { return m_unplaced; }
    // Lines of the day file skipped as damaged.
    const DamagedLines &damaged() const { return m_damaged; }
    void setDamaged(const DamagedLines &damaged) { m_damaged = damaged; }
    const Content &content() const { return m_content; }
    void setContent(const Content &content) { m_content = content; }

    // A summary made from stored minutes (the summary cache): `minutes`
    // holds MinutesPerDay to MaxMinutes slots.
    static DaySummary fromMinutes(std::vector<Slot> minutes, qint64 records, qint64 unplaced);
    // A summary of hours only (the summary cache, for long ranges).
    static DaySummary fromHours(const std::array<Slot, MaxHours> &hours, qint64 records,
                                qint64 unplaced, bool spills);
    // This summary's hours and days, without its minutes.
    DaySummary hoursOnly() const;
    const std::array<Slot, MaxHours> &hours() const { return m_hours; }

    // Equal readings per minute and per hour.
    friend bool operator==(const DaySummary &a, const DaySummary &b);

private:
    struct HoursOnly
    {
    };
    explicit DaySummary(HoursOnly) {}

    // Adds records [m_records, table's records) of `table` to the minutes.
    void place(const GrafData &table);
    // Hours and days again from the minutes.
    void totals();
    void clear();

    std::vector<Slot> m_minutes;
    std::array<Slot, MaxHours> m_hours{};
    Slot m_ownDay{};
    Slot m_nextDay{};
    qint64 m_records = 0;
    qint64 m_unplaced = 0;
    bool m_spills = false;
    DamagedLines m_damaged;
    Content m_content;

    bool m_keepTable = false;
    GrafData m_table;
    CAutoData4P::Position m_position;
    // Where the records of m_table lie, while it is kept.
    LineSummary m_placing{LineSummary::Keeps::PlacesOnly};
};
