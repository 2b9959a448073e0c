#pragma once

#include "history/DaySummary.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <vector>

// Day files made up for the history tests, and what their readings are
// worked out the plain way (each reading into the minute of its time), to
// check the summaries against.
namespace HistoryDays {

// One reading: its time (seconds from the day's midnight; past 86,400 on
// the next day) and its four values in tenths, absent where none.
struct Reading
{
    int second = 0;
    std::array<std::optional<int>, DaySummary::Probes> tenths{};
};

inline float valueOf(int tenths)
{
    // What the loader makes of "21.5": the decimal's own division, as a float.
    return float(double(tenths) / 10.0);
}

// The day log's line for a reading: "hh:mm" and the values, empty where
// absent, CR LF.
inline QByteArray line(const Reading &r)
{
    const int minute = (r.second / 60) % DaySummary::MinutesPerDay;
    QByteArray out = '"' + QByteArray::number(minute / 60).rightJustified(2, '0') + ':' +
                     QByteArray::number(minute % 60).rightJustified(2, '0') + '"';
    for (const auto &t : r.tenths) {
        out += ',';
        if (t)
            out += QByteArray::number(double(*t) / 10.0, 'f', 1);
    }
    return out + "\r\n";
}

inline QByteArray lines(const std::vector<Reading> &readings)
{
    QByteArray out;
    for (const Reading &r : readings)
        out += line(r);
    return out;
}

// A day every `step` seconds from `first` up to (not including) `end`, the
// values given by `tenths` (probe k at second s).
inline std::vector<Reading> day(int step,
                                const std::function<std::optional<int>(int k, int s)> &tenths,
                                int first = 0, int end = 24 * 3600)
{
    std::vector<Reading> out;
    for (int s = first; s < end; s += step) {
        Reading r{s, {}};
        for (int k = 0; k < DaySummary::Probes; ++k)
            r.tenths[size_t(k)] = tenths(k, s);
        out.push_back(r);
    }
    return out;
}

// A wave per probe, different for each (cold room, room, radiator, outside).
inline std::optional<int> wave(int k, int s)
{
    const int base[] = {40, 215, 450, 10};
    return base[k] + ((s / 10) * (7 + 2 * k)) % 23 - 11;
}

// Each reading into the minute of its time, as a summary must hold it
// (minutes from the file's midnight, the repeated ones of a clock set back
// given as the same minutes again).
inline std::vector<DaySummary::Slot> expectedMinutes(const std::vector<Reading> &readings)
{
    std::vector<DaySummary::Slot> out(static_cast<size_t>(DaySummary::MinutesPerDay));
    for (const Reading &r : readings) {
        const size_t m = size_t(r.second / 60);
        if (m >= out.size())
            out.resize(m + 1);
        for (size_t k = 0; k < r.tenths.size(); ++k)
            if (r.tenths[k])
                out[m][k].add(valueOf(*r.tenths[k]));
    }
    return out;
}

inline bool write(const QString &path, const QByteArray &bytes, bool append = false)
{
    QFile file(path);
    return file.open(append ? QIODevice::Append : QIODevice::WriteOnly) &&
           file.write(bytes) == bytes.size();
}

} // namespace HistoryDays
