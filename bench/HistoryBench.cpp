// A year of day files at a reading every 10 s (365 files, 3.15 million
// records, about 80 MB), generated once into a temporary folder:
//   BM_SummariesFromDayFiles     every day summarised from its day file and its
//                                summary file written (no summary files before)
//   BM_SummariesFromTheirFiles   the same year read back from the summary files
//                                (a new start)
//   BM_RangeYear                 the year into 1500 columns, summaries in memory
//   BM_RangeYearFromFiles        the same from a new start: summary files read
//   BM_RangeDay                  one day into 1500 columns (minutes)
//   BM_RangeWindowYear           what the range window does for a year at each
//                                redraw of a new width: the columns worked out
//                                from the summaries in memory and painted into a
//                                1500x560 image (Qt's raster painting included)
//   BM_RangeYearFromFiles also counts held_MB: what the year's summaries take
//   in memory
//
//   history_bench                         the cases above
//   history_bench --write-year=DIR        writes the year's day files into DIR, exits
//                                         (bench/compare_history.sh times pandas on them)
#include "history/RangeLines.h"
#include "history/SummaryCache.h"
#include "history/ui/RangePainter.h"
#include "support/ManualClock.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

const QDate First(2024, 1, 1);
constexpr int Days = 365;
constexpr int Columns = 1500;

// "-4.5", "21.3": the panel's one decimal, as the day log writes it.
char *putTenths(char *p, int tenths)
{
    if (tenths < 0) {
        *p++ = '-';
        tenths = -tenths;
    }
    p += std::sprintf(p, "%d.%d", tenths / 10, tenths % 10);
    return p;
}

// Day `d` of the year: a reading every 10 s, four probes drifting like a
// cold room, a room, a radiator and the air outside over the day and the
// year; the panel silent for an hour on every 50th day.
QByteArray dayFile(int d)
{
    QByteArray out(8640 * 32, Qt::Uninitialized);
    char *p = out.data();
    const double season = std::cos((d - 15) * 2 * M_PI / 365);
    for (int r = 0; r < 8640; ++r) {
        const int minute = r / 6;
        if (d % 50 == 7 && minute >= 600 && minute < 660)
            continue;
        const double hour = r / 360.0;
        const double daily = std::sin((hour - 9) * M_PI / 12);
        const int tenths[4] = {
            int(std::lround(40 + 8 * std::sin(hour * 2) + (r * 3) % 5)),
            int(std::lround(215 + 15 * daily + (r * 7) % 11 * 0.5)),
            int(std::lround(450 + 120 * std::sin(hour / 1.7 + 1) * (0.5 + 0.5 * season))),
            int(std::lround(60 - 90 * season + 60 * daily))};
        p += std::sprintf(p, "\"%02d:%02d\"", minute / 60, minute % 60);
        for (int t : tenths) {
            *p++ = ',';
            p = putTenths(p, t);
        }
        *p++ = '\r';
        *p++ = '\n';
    }
    out.truncate(p - out.data());
    return out;
}

bool writeYear(const QString &folder)
{
    if (!QDir().mkpath(folder))
        return false;
    for (int d = 0; d < Days; ++d) {
        QFile file(folder + QLatin1Char('/') + First.addDays(d).toString(QStringLiteral("yyMMdd")) +
                   QStringLiteral(".txt"));
        const QByteArray bytes = dayFile(d);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return false;
    }
    return true;
}

// The year's log folder, written at the first use.
QString yearFolder()
{
    static QTemporaryDir dir;
    static const bool written = writeYear(dir.filePath(QStringLiteral("quenovarsLog")));
    return written ? dir.filePath(QStringLiteral("quenovarsLog")) : QString();
}

qint64 folderBytes(const QString &folder)
{
    qint64 total = 0;
    for (const QFileInfo &f : QDir(folder).entryInfoList(QDir::Files))
        total += f.size();
    return total;
}

// A clock well after the year, so that no day of it is today.
const ManualClock &laterClock()
{
    static const ManualClock clock(QDateTime(QDate(2025, 6, 1), QTime(12, 0)));
    return clock;
}

bool summariseYear(SummaryCache &cache)
{
    for (int d = 0; d < Days; ++d)
        if (!cache.day(First.addDays(d)))
            return false;
    return true;
}

void BM_SummariesFromDayFiles(benchmark::State &state)
{
    const QString folder = yearFolder();
    for (auto _ : state) {
        state.PauseTiming();
        QDir(folder + QStringLiteral("/.summary")).removeRecursively();
        SummaryCache cache(folder, laterClock());
        state.ResumeTiming();
        if (!summariseYear(cache) || cache.lastSource() != SummaryCache::Source::DayFile) {
            state.SkipWithError("a day was not summarised from its file");
            break;
        }
    }
    state.counters["day_MB"] = double(folderBytes(folder)) / 1e6;
    state.counters["summary_MB"] = double(folderBytes(folder + QStringLiteral("/.summary"))) / 1e6;
}
BENCHMARK(BM_SummariesFromDayFiles)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SummariesFromTheirFiles(benchmark::State &state)
{
    const QString folder = yearFolder();
    {
        SummaryCache cache(folder, laterClock());
        summariseYear(cache);
    }
    for (auto _ : state) {
        SummaryCache cache(folder, laterClock());
        if (!summariseYear(cache) || cache.lastSource() != SummaryCache::Source::File) {
            state.SkipWithError("a summary file was not used");
            break;
        }
    }
}
BENCHMARK(BM_SummariesFromTheirFiles)->Unit(benchmark::kMillisecond)->Iterations(5);

void rangeOf(benchmark::State &state, SummaryCache &cache, const QDate &to)
{
    const RangeLines::Result result = RangeLines::make(
        [&](const QDate &date, DaySummary::Detail detail) { return cache.day(date, detail); },
        First, to, Columns);
    benchmark::DoNotOptimize(result.columns.data());
    if (int(result.columns.size()) != Columns)
        state.SkipWithError("not the columns asked for");
}

void BM_RangeYear(benchmark::State &state)
{
    SummaryCache cache(yearFolder(), laterClock());
    summariseYear(cache);
    for (auto _ : state)
        rangeOf(state, cache, First.addDays(Days - 1));
}
BENCHMARK(BM_RangeYear)->Unit(benchmark::kMillisecond);

void BM_RangeYearFromFiles(benchmark::State &state)
{
    {
        SummaryCache cache(yearFolder(), laterClock());
        summariseYear(cache);
    }
    double held = 0;
    for (auto _ : state) {
        SummaryCache cache(yearFolder(), laterClock());
        rangeOf(state, cache, First.addDays(Days - 1));
        held = double(cache.heldBytes());
    }
    state.counters["held_MB"] = held / 1e6;
}
BENCHMARK(BM_RangeYearFromFiles)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RangeDay(benchmark::State &state)
{
    SummaryCache cache(yearFolder(), laterClock());
    summariseYear(cache);
    for (auto _ : state)
        rangeOf(state, cache, First);
}
BENCHMARK(BM_RangeDay)->Unit(benchmark::kMicrosecond);

void BM_RangeWindowYear(benchmark::State &state)
{
    SummaryCache cache(yearFolder(), laterClock());
    summariseYear(cache);
    // On a screen of 1 or 2 pixels to the point (the argument).
    const int dpr = int(state.range(0));
    QImage image(1500 * dpr, 560 * dpr, QImage::Format_RGB32);
    image.setDevicePixelRatio(dpr);
    const QRect area(0, 0, 1500, 560);
    for (auto _ : state) {
        const RangeLines::Result result = RangeLines::make(
            [&](const QDate &date, DaySummary::Detail detail) { return cache.day(date, detail); },
            First, First.addDays(Days - 1), RangePainter::columnsFor(area));
        QPainter painter(&image);
        RangePainter::paint(painter, area, result, RangePainter::screenStyle(), {},
                            QStringLiteral("°C"));
    }
}
BENCHMARK(BM_RangeWindowYear)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Painting needs a display platform; the offscreen one will do.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--write-year=", 13) == 0) {
            const QString folder = QString::fromLocal8Bit(argv[i] + 13);
            if (!writeYear(folder)) {
                std::fprintf(stderr, "history_bench: cannot write the year into %s\n",
                             argv[i] + 13);
                return 1;
            }
            return 0;
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
