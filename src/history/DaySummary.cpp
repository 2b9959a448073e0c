#include "history/DaySummary.h"

#include "graph/LineSummary.h"

#include <cmath>

DaySummary::DaySummary() : m_minutes(size_t(MinutesPerDay)) {}

void DaySummary::add(Slot &to, const Slot &from)
{
    for (size_t k = 0; k < to.size(); ++k)
        if (!from[k].isEmpty())
            to[k].add(from[k]);
}

bool DaySummary::isEmpty(const Slot &slot)
{
    return std::all_of(slot.begin(), slot.end(), [](const Stat &s) { return s.isEmpty(); });
}

void DaySummary::keepTable(bool keep)
{
    m_keepTable = keep;
    if (!keep) {
        m_table = GrafData();
        m_position = {};
        m_placing = LineSummary(LineSummary::Keeps::PlacesOnly);
    }
}

void DaySummary::clear()
{
    m_minutes.assign(size_t(MinutesPerDay), Slot{});
    m_records = 0;
    m_unplaced = 0;
    m_damaged = {};
    m_content = {};
    m_placing = LineSummary(LineSummary::Keeps::PlacesOnly);
}

Outcome DaySummary::update(const QString &path)
{
    CAutoData4P loader;
    // Without a kept table the file is read whole, into a table of its own.
    const bool goOn = m_keepTable && m_position.valid && m_position.path == path;
    // A file read whole is also check-summed on the way, for telling later
    // whether the file is still the one summarised.
    loader.checksumContent(true);
    CAutoData4P::Result read =
        goOn ? loader.GetGraf1(path, m_table, m_position) : loader.GetGraf1(path, GrafData());
    if (read.error || read.records == 0) {
        clear();
        totals();
        m_table = GrafData();
        m_position = {};
        if (read.error)
            return Outcome::failure(read.error->describe());
        return Outcome::failure(QStringLiteral("no readings in %1").arg(path));
    }
    // A file read again from its start (replaced, or cut shorter) is
    // summarised again from its start.
    if (!goOn || read.readFrom == 0)
        clear();
    m_damaged.add(read.damaged);
    // Grown by the records appended, the summary's content is the file's up
    // to there, known only when read from its start.
    m_content = read.readFrom == 0 ? Content{read.contentBytes, read.contentCrc} : Content{};
    place(read.table);
    totals();
    if (m_keepTable) {
        m_table = std::move(read.table);
        m_position = read.position;
    } else {
        m_placing = LineSummary(LineSummary::Keeps::PlacesOnly);
    }
    return Outcome::success();
}

void DaySummary::place(const GrafData &table)
{
    const int records = table.recordCount();
    const TableRecords rows = table.records();
    // Only where the records lie is wanted of the chart's summary of them.
    m_placing.extend(rows);
    const LineSummary &placing = m_placing;
    // Records of one time share a minute: the group's place is looked up
    // once, at each change of time, not per record. (A table without any time
    // of day lies by record number, one minute each.)
    const bool timed = placing.hasTimes();
    const auto changes = placing.timeChanges(records);
    size_t next = 0;
    while (next < changes.size() && changes[next].record <= m_records)
        ++next;
    qint64 minute = timed && records > m_records
                        ? qint64(std::floor(placing.placeOf(int(m_records), records)))
                        : 0;
    for (int r = int(m_records); r < records; ++r) {
        if (next < changes.size() && changes[next].record == r) {
            minute = qint64(std::floor(placing.placeOf(r, records)));
            ++next;
        }
        const qint64 at = timed ? minute : r;
        if (at < 0 || at >= MaxMinutes) {
            ++m_unplaced;
            continue;
        }
        if (at >= qint64(m_minutes.size()))
            m_minutes.resize(size_t(at) + 1);
        Slot &slot = m_minutes[size_t(at)];
        for (int k = 0; k < Probes; ++k) {
            if (!rows.hasValue(r, k))
                continue;
            const float v = rows.value(r, k);
            if (std::isfinite(v))
                slot[size_t(k)].add(v);
        }
    }
    m_records = records;
}

void DaySummary::totals()
{
    m_spills = m_minutes.size() > size_t(MinutesPerDay);
    m_hours.fill(Slot{});
    m_ownDay = {};
    m_nextDay = {};
    for (size_t m = 0; m < m_minutes.size(); ++m) {
        const Slot &slot = m_minutes[m];
        add(m_hours[m / 60], slot);
        add(m < size_t(MinutesPerDay) ? m_ownDay : m_nextDay, slot);
    }
}

DaySummary::Slot DaySummary::day() const
{
    Slot all = m_ownDay;
    add(all, m_nextDay);
    return all;
}

DaySummary DaySummary::fromMinutes(std::vector<Slot> minutes, qint64 records, qint64 unplaced)
{
    DaySummary out;
    minutes.resize(std::clamp(minutes.size(), size_t(MinutesPerDay), size_t(MaxMinutes)));
    out.m_minutes = std::move(minutes);
    out.m_records = records;
    out.m_unplaced = unplaced;
    out.totals();
    return out;
}

DaySummary DaySummary::fromHours(const std::array<Slot, MaxHours> &hours, qint64 records,
                                 qint64 unplaced, bool spills)
{
    DaySummary out{HoursOnly{}};
    out.m_hours = hours;
    for (int h = 0; h < MaxHours; ++h)
        add(h < 24 ? out.m_ownDay : out.m_nextDay, hours[size_t(h)]);
    out.m_records = records;
    out.m_unplaced = unplaced;
    out.m_spills = spills;
    return out;
}

DaySummary DaySummary::hoursOnly() const
{
    DaySummary out = fromHours(m_hours, m_records, m_unplaced, m_spills);
    out.m_damaged = m_damaged;
    out.m_content = m_content;
    return out;
}

bool operator==(const DaySummary &a, const DaySummary &b)
{
    return a.m_minutes == b.m_minutes && a.m_hours == b.m_hours && a.m_records == b.m_records &&
           a.m_unplaced == b.m_unplaced && a.m_spills == b.m_spills;
}
