#pragma once

#include "graph/TableRecords.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class LineSummary;

// The graph table: one slot per record r (0..N-1), then empty slots (the
// chart's last slot, a scroll window reaching past the end). A record holds
// its time text and up to four values V01..V04; a value that was not a
// number in the file is absent and left out of its line.
//
// A record costs 24 bytes: the four values as the readings' own floats, which
// of them are present, and its time: the minute of the day for a time the day
// log writes ("09:05"), or an index into the other time texts (older files'
// "9:05", column texts that are not times), which records share. Copies share their records: a day
// only grows at its end, so a table that appends after the records its copies see appends in place,
// and the windows holding the earlier table are left as they were. Changing a record a copy also
// sees copies the records first.
class GrafData
{
public:
    static constexpr int ValueColumns = TableRecords::ValueColumns;
    // Times below this are minutes of the day; from it on, indexes to texts.
    static constexpr int FirstTextTime = TableRecords::FirstTextTime;

    GrafData() = default;
    // `slotTotal` empty slots.
    explicit GrafData(int slotTotal) : m_slots(slotTotal) {}

    int slotCount() const { return m_slots; }
    // Slots that hold a record; the ones after them are empty.
    int recordCount() const { return m_records; }
    bool isEmpty() const { return m_slots == 0; }

    // The record's time text; empty for an empty slot.
    QString timeText(int r) const;
    // Minutes since midnight of the record's time; -1 for an empty slot or a
    // time text that is not a time of day.
    int minuteOfDay(int r) const;
    // The record's time as appendRecord took it (records of one time share
    // it, so a change is a change of time); -1 for an empty slot.
    int timeIndex(int r) const { return r < m_records ? m_store->records[size_t(r)].time : -1; }
    // Whether value k (0..3, V01..V04) is present, and the value.
    bool hasValue(int r, int k) const
    {
        return r < m_records && (m_store->records[size_t(r)].present >> k & 1u);
    }
    float value(int r, int k) const { return m_store->records[size_t(r)].value[size_t(k)]; }
    // How many records lack value k; -1 when this table cannot tell at once
    // (a copy that sees fewer records than were appended after it).
    int absentCount(int k) const;

    // Appends a record after the last one (into the first empty slot, or a
    // new slot): its time (from addTime) and the values whose bit is set in
    // `present` (bit k for value k).
    void appendRecord(int timeIndex, const std::array<float, ValueColumns> &values,
                      unsigned present);
    // The time of a record for appendRecord: the minute of the day for a
    // text "hh:mm" as the day log writes it; for any other text an index to
    // it, the last one when it is the same text.
    int addTime(const QString &text);
    // Changes one value of a record (present from then on).
    void setValue(int r, int k, float value);
    // Room for this many records without moving them again.
    void reserveRecords(int records);
    // Gives back room far beyond the records (a file of many blank lines).
    void squeeze();

    // Keeps the first `slotTotal` slots, or adds empty ones.
    void resizeSlots(int slotTotal);

    // `count` slots from `start` on (slots past the end empty).
    GrafData window(int start, int count) const;

    // The records as the summary reads them, until this table changes.
    TableRecords records() const;

    // The chart's summary of the records (LineSummary), brought up to this
    // table's records. Copies share it with their records, so a day that
    // grows by a record is summarised once, and only that record. Like the
    // rest of a table, used by one thread at a time: a table read on a
    // thread of its own can have its summary made there before it is handed
    // over.
    const LineSummary &summary() const;

    friend bool operator==(const GrafData &a, const GrafData &b);

private:
    using Record = TableRecords::Record;
    // Large tables live in memory taken straight from the system in huge
    // pages where it has them: a long file's table then costs a few hundred
    // page faults instead of hundreds of thousands.
    template <typename T> struct LargeAllocator
    {
        using value_type = T;
        LargeAllocator() = default;
        template <typename U> LargeAllocator(const LargeAllocator<U> &) {}
        T *allocate(std::size_t n) { return static_cast<T *>(allocateBytes(n * sizeof(T))); }
        void deallocate(T *p, std::size_t n) { releaseBytes(p, n * sizeof(T)); }
        friend bool operator==(const LargeAllocator &, const LargeAllocator &) { return true; }
    };
    static void *allocateBytes(std::size_t bytes);
    static void releaseBytes(void *p, std::size_t bytes);

    struct Store
    {
        std::vector<Record, LargeAllocator<Record>> records;
        QStringList times;                      // time texts other than "hh:mm"
        std::vector<qint16> minutes;            // of each of them: -1 when it is no time
        std::array<int, ValueColumns> absent{}; // records without each value
        std::shared_ptr<LineSummary> summary;   // made when first asked for
    };
    // Makes the records this table sees its own (and at the store's end), so
    // that changing or appending leaves every copy as it was.
    void own();
    // The store, made on first use.
    Store &store();

    std::shared_ptr<Store> m_store;
    int m_records = 0;
    int m_slots = 0;
};
