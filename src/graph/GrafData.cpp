/*
 * Keeps graph records in a store that copies share. Record arrays of 1 MiB or more come from
 * anonymous mappings rounded up to 2 MiB huge pages. own() gives a table its own copy of the
 * records it sees before anything changes them, while appendRecord grows the store in place when
 * the table already ends where the store ends. The store also holds the time texts, the counts of
 * absent values and the lazily made summary.
 */
#include "graph/GrafData.h"

#include "core/DayLogLine.h"
#include "core/TimeOfDay.h"
#include "graph/LineSummary.h"

#include <algorithm>
#include <new>
#include <sys/mman.h>

namespace {
// Below this, the usual allocator; above, whole huge pages from the system.
constexpr std::size_t LargeBytes = std::size_t(1) << 20;
constexpr std::size_t HugePage = std::size_t(2) << 20;

std::size_t mappedSize(std::size_t bytes)
{
    // Rounds up to whole huge pages: 3,145,728 bytes gives (3,145,728 + 2,097,151) / 2,097,152 = 2
    // pages, 4,194,304 bytes.
    return (bytes + HugePage - 1) / HugePage * HugePage;
}
} // namespace

void *GrafData::allocateBytes(std::size_t bytes)
{
    // releaseBytes applies the same threshold to the same byte count, so each block is freed the
    // way it was taken.
    if (bytes < LargeBytes)
        return ::operator new(bytes);
    void *p = mmap(nullptr, mappedSize(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                   -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    // The hint's result is ignored; the mapping works with ordinary pages when huge pages are
    // refused.
    madvise(p, mappedSize(bytes), MADV_HUGEPAGE);
    return p;
}

void GrafData::releaseBytes(void *p, std::size_t bytes)
{
    if (bytes < LargeBytes)
        ::operator delete(p);
    else
        munmap(p, mappedSize(bytes));
}

QString GrafData::timeText(int r) const
{
    const int t = timeIndex(r);
    if (t < 0)
        return {};
    // Minute times are written zero-padded: 545 gives "09:05".
    if (t < FirstTextTime)
        return QStringLiteral("%1:%2")
            .arg(t / 60, 2, 10, QLatin1Char('0'))
            .arg(t % 60, 2, 10, QLatin1Char('0'));
    return m_store->times[t - FirstTextTime];
}

int GrafData::minuteOfDay(int r) const
{
    const int t = timeIndex(r);
    // An empty slot's -1 falls through as -1.
    if (t < FirstTextTime)
        return t;
    return m_store->minutes[size_t(t - FirstTextTime)];
}

GrafData::Store &GrafData::store()
{
    if (!m_store)
        m_store = std::make_shared<Store>();
    return *m_store;
}

void GrafData::own()
{
    // The store can be reused only when this table alone holds it and ends at its last record.
    // Otherwise only the records this table sees are copied, and the absent counts are recounted
    // from those records alone, since the shared counts include later records.
    if (m_store && m_store.use_count() == 1 && m_store->records.size() == size_t(m_records))
        return;
    auto mine = std::make_shared<Store>();
    if (m_store) {
        mine->records.reserve(size_t(m_records));
        mine->records.assign(m_store->records.begin(), m_store->records.begin() + m_records);
        mine->times = m_store->times;
        mine->minutes = m_store->minutes;
        for (const Record &record : mine->records)
            for (int k = 0; k < ValueColumns; ++k)
                mine->absent[size_t(k)] += (record.present >> k & 1u) ? 0 : 1;
    }
    m_store = std::move(mine);
}

int GrafData::addTime(const QString &text)
{
    if (const int minute = DayLogLine::minuteOf(text); minute >= 0)
        return minute;
    Store &s = store();
    // Only the last text is compared, so a text repeated after a different one gets a new entry.
    if (s.times.isEmpty() || s.times.constLast() != text) {
        s.times.append(text);
        s.minutes.push_back(qint16(TimeOfDay::minuteOfDay(text)));
    }
    return FirstTextTime + int(s.times.size() - 1);
}

void GrafData::appendRecord(int timeIndex, const std::array<float, ValueColumns> &values,
                            unsigned present)
{
    // Appending after every record a copy sees changes nothing it sees:
    // only a table behind the store's end copies first.
    if (!m_store || m_store->records.size() != size_t(m_records))
        own();
    Record record;
    record.value = values;
    record.time = qint32(timeIndex);
    record.present = quint8(present & 0xFu);
    m_store->records.push_back(record);
    for (int k = 0; k < ValueColumns; ++k)
        m_store->absent[size_t(k)] += (record.present >> k & 1u) ? 0 : 1;
    ++m_records;
    // Appending into an existing empty slot leaves the slot count unchanged.
    m_slots = std::max(m_slots, m_records);
}

int GrafData::absentCount(int k) const
{
    if (!m_store)
        return 0;
    // The shared counts cover every record in the store, not just this table's.
    if (m_store->records.size() != size_t(m_records))
        return -1;
    return m_store->absent[size_t(k)];
}

void GrafData::setValue(int r, int k, float value)
{
    own();
    m_store->summary.reset(); // it holds the value as it was
    Record &record = m_store->records[size_t(r)];
    // The count drops only when the value was absent, so setting a value twice counts once.
    if (!(record.present >> k & 1u))
        --m_store->absent[size_t(k)];
    record.value[size_t(k)] = value;
    record.present = quint8(record.present | 1u << k);
}

void GrafData::reserveRecords(int records)
{
    if (!m_store || m_store->records.size() != size_t(m_records))
        own();
    // A day grows a record at a time: room beyond what is asked, so that
    // each new record does not move all the others.
    std::vector<Record, LargeAllocator<Record>> &all = m_store->records;
    // With capacity 1000, asking for 1001 reserves 1500; an empty vector reserves exactly what is
    // asked.
    if (size_t(records) > all.capacity())
        all.reserve(
            std::max(size_t(records), all.empty() ? 0 : all.capacity() + all.capacity() / 2));
}

void GrafData::squeeze()
{
    // Shrinks only when unshared and the slack is large: 4000 records need a capacity above 6024.
    if (m_store && m_store.use_count() == 1 &&
        m_store->records.capacity() > m_store->records.size() + m_store->records.size() / 4 + 1024)
        m_store->records.shrink_to_fit();
}

void GrafData::resizeSlots(int slotTotal)
{
    // A negative total becomes 0; records past the new slot count are hidden, though the store
    // keeps them.
    m_slots = std::max(slotTotal, 0);
    m_records = std::min(m_records, m_slots);
}

GrafData GrafData::window(int start, int count) const
{
    GrafData out(0);
    const int end = std::min(start + count, m_records);
    // Time texts are added again so that their indexes fit the window's own list. With start 10,
    // count 5 and 12 records, the window gets 2 records and 5 slots.
    if (start < end) {
        out.reserveRecords(end - start);
        for (int r = start; r < end; ++r) {
            const Record &record = m_store->records[size_t(r)];
            out.appendRecord(out.addTime(timeText(r)), record.value, record.present);
        }
    }
    out.m_slots = count;
    return out;
}

TableRecords GrafData::records() const
{
    if (!m_store)
        return {};
    return {{m_store->records.data(), size_t(m_records)}, m_store->minutes};
}

const LineSummary &GrafData::summary() const
{
    if (!m_store) {
        static const LineSummary none;
        return none;
    }
    // The summary lives in the store, so copies sharing the store extend one summary.
    if (!m_store->summary)
        m_store->summary = std::make_shared<LineSummary>();
    m_store->summary->extend(records());
    return *m_store->summary;
}

bool operator==(const GrafData &a, const GrafData &b)
{
    // Compares content: time texts rather than indexes, and values only where present.
    if (a.m_slots != b.m_slots || a.m_records != b.m_records)
        return false;
    for (int r = 0; r < a.m_records; ++r) {
        if (a.timeText(r) != b.timeText(r))
            return false;
        for (int k = 0; k < GrafData::ValueColumns; ++k) {
            if (a.hasValue(r, k) != b.hasValue(r, k) ||
                (a.hasValue(r, k) && a.value(r, k) != b.value(r, k)))
                return false;
        }
    }
    return true;
}
