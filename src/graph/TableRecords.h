#pragma once

#include <QtGlobal>
#include <array>
#include <span>

// The records of a graph table as its summary reads them: each record's
// values, which of them are present and its time, and the minute of the day
// of the time texts that records point to. A view: it holds nothing, and
// lasts while the table it came from does not change.
class TableRecords
{
public:
    static constexpr int ValueColumns = 4;
    // Times below this are minutes of the day; from it on, indexes to texts.
    static constexpr int FirstTextTime = 24 * 60;

    // A record as a table keeps it: 24 bytes.
    struct Record
    {
        std::array<float, ValueColumns> value{};
        qint32 time = -1;
        quint8 present = 0;
    };

    TableRecords() = default;
    // `textMinutes[i]`: the minute of the day of time text i (-1 when it is
    // no time of day).
    TableRecords(std::span<const Record> records, std::span<const qint16> textMinutes)
        : m_records(records), m_textMinutes(textMinutes)
    {
    }

    int count() const { return int(m_records.size()); }
    // Whether value k (0..3) of record r is present, and the value.
    bool hasValue(int r, int k) const { return m_records[size_t(r)].present >> k & 1u; }
    float value(int r, int k) const { return m_records[size_t(r)].value[size_t(k)]; }
    // Minutes since midnight of the record's time; -1 for a time text that
    // is not a time of day.
    int minuteOfDay(int r) const
    {
        const int t = m_records[size_t(r)].time;
        return t < FirstTextTime ? t : m_textMinutes[size_t(t - FirstTextTime)];
    }

private:
    std::span<const Record> m_records;
    std::span<const qint16> m_textMinutes;
};
