#pragma once

#include <QString>
#include <algorithm>
#include <array>

// The lines of a log file that were skipped as damaged (a NUL byte in them,
// as a disk leaves after a crash): how many, and the first few by number,
// so that the operator can find them.
struct DamagedLines
{
    static constexpr int Named = 5;

    int count = 0;
    // The first lines skipped, 1-based; 0 past `count`.
    std::array<int, Named> lines{};

    void add(int line)
    {
        if (count < Named)
            lines[size_t(count)] = line;
        ++count;
    }
    void add(const DamagedLines &later)
    {
        for (int k = 0; k < std::min(later.count, Named); ++k)
            add(later.lines[size_t(k)]);
        count += later.count - std::min(later.count, Named);
    }
    bool any() const { return count > 0; }

    // "skipped 1 damaged line in 261024.txt (line 37)"; empty when none.
    QString describe(const QString &path) const;

    friend bool operator==(const DamagedLines &, const DamagedLines &) = default;
};
