// The log table loader and a whole graph refresh (loader and chart) at
// the sizes the program meets: a day at 300 s sampling (280 records), a day at
// 10 s (4,800), a long file opened through "View saved" (100,000) and, for the
// loader alone, a file far beyond any day (1,000,000). The cycle cases time
// what the program does after each reading: one record appended to the day
// file, then the graph reloaded from it (BM_CycleTable: our code's share of
// it, without Qt's chart; BM_CycleRefresh: with the chart's series and axes
// set; BM_CycleRefreshAndDraw: and the window drawn).
//
//   graf_bench                       the generated cases
//   graf_bench --file=PATH           loader and first refresh over one file only
//   graf_bench --write-log=N:PATH    writes the generated file of N records, exits
//   graf_bench --snapshot=FILE.png   draws a 4,800-record day into a picture
//              [--scroll=VS:HS]      the graph window scrolled to VS records from HS
//   graf_bench --view-saved=PATH     "View saved" of PATH with a 100 ms tick running:
//                                    time to the chart, widest tick gap, memory
#include "core/DayLogLine.h"
#include "graph/CAutoData4P.h"
#include "graph/GrafLines.h"
#include "graph/ui/Graf1.h"
#include "support/TestContext.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

namespace {

const QDateTime &firstReading()
{
    static const QDateTime start(QDate(2024, 12, 3), QTime(0, 0));
    return start;
}

// The panel sends each probe with one decimal (21.5, -4.5); the day log writes
// the value it was given, so the readings are rounded here as the panel would.
float panelValue(double value)
{
    return float(std::round(value * 10) / 10);
}

// Record `r` of the generated log: readings 10 s apart from midnight, four
// probes drifting like room, radiator, cold store and winter air outside
// (below zero at night), written as the day log writes them.
QByteArray generatedLine(int r)
{
    const double t = r / 360.0; // hours
    const std::array<float, 4> temp = {
        panelValue(21.5 + 1.5 * std::sin(t / 3) + 0.05 * ((r * 7) % 11)),
        panelValue(45 + 12 * std::sin(t / 1.7 + 1)),
        panelValue(4 + 0.8 * std::sin(t * 2) + 0.1 * ((r * 3) % 5)),
        panelValue(1 + 6 * std::sin((t - 9) * 3.14159 / 12))};
    return DayLogLine::write(temp, firstReading().addSecs(10 * qint64(r)));
}

bool writeLog(int records, const QString &path)
{
    QByteArray bytes;
    for (int r = 0; r < records; ++r)
        bytes += generatedLine(r);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The generated log of `records` readings, written once per run.
QString logFile(int records)
{
    static QTemporaryDir dir;
    static std::map<int, QString> made;
    if (const auto it = made.find(records); it != made.end())
        return it->second;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("%1.txt").arg(records));
    if (!writeLog(records, path))
        qFatal("cannot write %s", qPrintable(path));
    made[records] = path;
    return path;
}

void counters(benchmark::State &state, int records, qint64 bytes)
{
    using benchmark::Counter;
    const double runs = double(state.iterations());
    state.counters["records/s"] = Counter(records * runs, Counter::kIsRate);
    state.counters["MB/s"] =
        Counter(double(bytes) * runs / 1e6, Counter::kIsRate); // decimal megabytes
}

// The graph window as the program shows it. The print page takes each new
// table too, but charts it only when it prints, so it costs nothing here.
struct Window
{
    TestContext test;
    Graf1 graf{test.context};

    Window()
    {
        graf.setLegend(QStringLiteral("Legend: V01=RED  V02=BLU  V03=YEL  V04=GRN"));
        graf.show();
        QApplication::processEvents();
    }
};

void BM_Loader(benchmark::State &state)
{
    const int records = int(state.range(0));
    const QString path = logFile(records);
    const qint64 bytes = QFileInfo(path).size();
    for (auto _ : state) {
        const CAutoData4P::Result result = CAutoData4P().GetGraf1(path, {});
        if (result.records != records)
            state.SkipWithError("wrong record count");
        benchmark::DoNotOptimize(result.records);
    }
    counters(state, records, bytes);
}

// Loader and chart, as after every log record.
void BM_Refresh(benchmark::State &state)
{
    const int records = int(state.range(0));
    const QString path = logFile(records);
    Window w;
    w.graf.setCurrentFile(path);
    for (auto _ : state) {
        w.graf.refreshCurrentFile();
        if (w.graf.LoadedRecords() != records + 1)
            state.SkipWithError("wrong record count");
    }
    counters(state, records, QFileInfo(path).size());
}

// The same, then the events that follow (layout, repaint) and the graph
// window drawn once more, as the operator sees it.
void BM_RefreshAndDraw(benchmark::State &state)
{
    const int records = int(state.range(0));
    const QString path = logFile(records);
    Window w;
    w.graf.setCurrentFile(path);
    for (auto _ : state) {
        w.graf.refreshCurrentFile();
        QApplication::processEvents();
        benchmark::DoNotOptimize(w.graf.grab());
    }
    counters(state, records, QFileInfo(path).size());
}

// "View saved": file chosen, loaded into the chart, the window drawn. Two
// files of different lengths take turns, so the window's record count tells
// when the chosen one is in, whether the read happens in viewSaved() or on a
// thread of its own (whose time the process CPU time includes).
void BM_ViewSaved(benchmark::State &state)
{
    const int records = int(state.range(0));
    const QString paths[2] = {logFile(records), logFile(records + 1)};
    Window w;
    int turn = 0;
    w.graf.setFileChooser([&](const QString &) { return paths[turn]; });
    for (auto _ : state) {
        turn = 1 - turn;
        const int expected = records + turn + 1; // the records and the empty slot
        w.graf.viewSaved();
        // A read that fails posts nothing this loop would wait for; the tick
        // lets it give up.
        QElapsedTimer waited;
        waited.start();
        QTimer tick;
        tick.start(100);
        while (w.graf.LoadedRecords() != expected && waited.elapsed() < 60000)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (w.graf.LoadedRecords() != expected) {
            state.SkipWithError("the chosen file was not loaded");
            break;
        }
        QApplication::processEvents();
        benchmark::DoNotOptimize(w.graf.grab());
    }
    counters(state, records, QFileInfo(paths[0]).size());
}

// The running program's cycle over a copy of the generated day of
// state.range(0) records: `start(path)` once, then in each iteration one
// reading appended as the day log appends it and `refresh()`, which answers
// how many records the refreshed table holds. The file grows by one record
// per iteration, so a long run ends a little above its starting size.
template <typename Start, typename Refresh>
void growingDay(benchmark::State &state, Start start, Refresh refresh)
{
    const int records = int(state.range(0));
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("241203.txt"));
    if (!QFile::copy(logFile(records), path)) {
        state.SkipWithError("cannot copy the day file");
        return;
    }
    start(path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        state.SkipWithError("cannot open the day file");
        return;
    }
    int next = records;
    for (auto _ : state) {
        const QByteArray line = generatedLine(next++);
        if (file.write(line) != line.size()) {
            state.SkipWithError("cannot append to the day file");
            break;
        }
        if (refresh() != next) {
            state.SkipWithError("the new record was not loaded");
            break;
        }
    }
    state.counters["records_end"] = double(next);
}

// The graph window reloading the day after each reading (and drawn).
void cycle(benchmark::State &state, bool draw)
{
    Window w;
    growingDay(
        state,
        [&](const QString &path) {
            w.graf.setCurrentFile(path);
            w.graf.refreshCurrentFile();
            QApplication::processEvents();
        },
        [&] {
            w.graf.refreshCurrentFile();
            if (draw) {
                QApplication::processEvents();
                benchmark::DoNotOptimize(w.graf.grab());
            }
            return w.graf.LoadedRecords() - 1; // the empty slot after the records
        });
}

// Our share of the cycle: the same reading appended and read, and what the
// chart draws worked out (lines, value axis, time labels) for a plot of 1,280
// columns, without handing it to Qt's chart.
void BM_CycleTable(benchmark::State &state)
{
    CAutoData4P::Result loaded;
    QString day;
    growingDay(
        state,
        [&](const QString &path) {
            day = path;
            loaded = CAutoData4P().GetGraf1(path, {});
        },
        [&] {
            loaded = CAutoData4P().GetGraf1(day, loaded.table, loaded.position);
            const GrafLines drawn =
                GrafLines::of(loaded.table, loaded.table.slotCount(), 1280, 20, 10 / 60.0);
            benchmark::DoNotOptimize(drawn.lines[0].points.size());
            return loaded.table.recordCount();
        });
}

void BM_CycleRefresh(benchmark::State &state)
{
    cycle(state, false);
}

void BM_CycleRefreshAndDraw(benchmark::State &state)
{
    cycle(state, true);
}

// One file given on the command line: the loader alone, in process CPU time
// so it compares with other readers timed the same way.
void BM_LoaderFile(benchmark::State &state, const QString &path)
{
    const qint64 bytes = QFileInfo(path).size();
    int records = 0;
    for (auto _ : state) {
        const CAutoData4P::Result result = CAutoData4P().GetGraf1(path, {});
        if (result.error) {
            state.SkipWithError(qPrintable(result.error->describe()));
            break;
        }
        records = result.records;
        benchmark::DoNotOptimize(result.records);
    }
    counters(state, records, bytes);
}

// The same file opened in a new graph window: loaded into the chart and
// the events that follow handled. Making and closing the window is not timed.
void BM_FirstRefreshFile(benchmark::State &state, const QString &path)
{
    int records = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto w = std::make_unique<Window>();
        state.ResumeTiming();
        w->graf.setCurrentFile(path);
        w->graf.refreshCurrentFile();
        QApplication::processEvents();
        records = w->graf.LoadedRecords() - 1;
        state.PauseTiming();
        const QString message = w->graf.message();
        w.reset();
        state.ResumeTiming();
        if (!message.isEmpty()) {
            state.SkipWithError(qPrintable(message));
            break;
        }
    }
    counters(state, records, QFileInfo(path).size());
}

// Medians of five runs: one run of a benchmark sharing the machine is noise.
template <typename B> B *medians(B *b)
{
    return b->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
}

void registerGenerated()
{
    using benchmark::RegisterBenchmark;
    medians(RegisterBenchmark("BM_Loader", BM_Loader))
        ->Arg(280)
        ->Arg(4800)
        ->Arg(100000)
        ->Arg(1000000);
    medians(RegisterBenchmark("BM_Refresh", BM_Refresh))->Arg(280)->Arg(4800)->Arg(100000);
    medians(RegisterBenchmark("BM_RefreshAndDraw", BM_RefreshAndDraw))
        ->Arg(280)
        ->Arg(4800)
        ->Arg(100000);
    medians(RegisterBenchmark("BM_ViewSaved", BM_ViewSaved))->Arg(100000)->MeasureProcessCPUTime();
    medians(RegisterBenchmark("BM_CycleTable", BM_CycleTable))->Arg(4800)->Arg(100000);
    medians(RegisterBenchmark("BM_CycleRefresh", BM_CycleRefresh))->Arg(4800)->Arg(100000);
    medians(RegisterBenchmark("BM_CycleRefreshAndDraw", BM_CycleRefreshAndDraw))
        ->Arg(4800)
        ->Arg(100000);
}

void registerFile(const QString &path)
{
    using benchmark::RegisterBenchmark;
    medians(RegisterBenchmark("BM_LoaderFile", BM_LoaderFile, path))->MeasureProcessCPUTime();
    medians(RegisterBenchmark("BM_FirstRefreshFile", BM_FirstRefreshFile, path));
}

// Draws the graph window over a 4,800-record day into a picture.
int snapshot(const QString &png, const QString &scroll)
{
    Window w;
    w.graf.setCurrentFile(logFile(4800));
    w.graf.refreshCurrentFile();
    if (!scroll.isEmpty()) {
        const QStringList parts = scroll.split(QLatin1Char(':'));
        if (parts.size() != 2) {
            std::fprintf(stderr, "graf_bench: --scroll wants VS:HS\n");
            return 2;
        }
        w.graf.VScroll1().setValue(parts[0].toInt());
        w.graf.HScroll1().setValue(parts[1].toInt() == 0 ? 1 : 0); // a change, so it follows
        w.graf.HScroll1().setValue(parts[1].toInt());
    }
    QApplication::processEvents();
    return w.graf.grab().save(png) ? 0 : 1;
}

// --write-log=N:PATH
int writeLogOption(const char *value)
{
    const QString text = QString::fromLocal8Bit(value);
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    bool ok = false;
    const int records = colon > 0 ? text.left(colon).toInt(&ok) : 0;
    if (!ok || records < 0 || colon + 1 >= text.size()) {
        std::fprintf(stderr, "graf_bench: --write-log wants N:PATH, not %s\n", value);
        return 2;
    }
    const QString path = text.mid(colon + 1);
    if (!writeLog(records, path)) {
        std::fprintf(stderr, "graf_bench: cannot write %s\n", qPrintable(path));
        return 1;
    }
    return 0;
}

bool takeOption(const char *arg, const char *name, const char **value)
{
    const size_t length = std::strlen(name);
    if (std::strncmp(arg, name, length) != 0)
        return false;
    *value = arg + length;
    return true;
}

} // namespace

// The process's resident memory now and at its peak, in MB (VmRSS, VmHWM).
std::pair<double, double> residentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    double now = 0;
    double peak = 0;
    if (status.open(QIODevice::ReadOnly | QIODevice::Text)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            const QList<QByteArray> parts = line.simplified().split(' ');
            if (parts.size() >= 2 && parts[0] == "VmRSS:")
                now = parts[1].toDouble() / 1024;
            if (parts.size() >= 2 && parts[0] == "VmHWM:")
                peak = parts[1].toDouble() / 1024;
        }
    }
    return {now, peak};
}

// --view-saved=PATH: "View saved" of PATH as the operator starts it, with a
// tick every 100 ms standing for the sampling's timers. Reports the time to
// the drawn chart, the largest gap between ticks from the start of the read to
// the drawn chart (a tick delayed by d makes a gap of 100 ms + d), and the
// resident memory before, at its peak and after.
int viewSavedOption(const QString &path)
{
    const QFileInfo file(path);
    Window w;
    w.graf.setFileChooser([&](const QString &) { return file.absoluteFilePath(); });
    QApplication::processEvents();
    const auto [before, peakBefore] = residentMb();

    QElapsedTimer sinceTick;
    qint64 widestGap = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout,
                     [&] { widestGap = std::max(widestGap, sinceTick.restart()); });
    QElapsedTimer elapsed;
    elapsed.start();
    sinceTick.start();
    tick.start(100);
    w.graf.viewSaved();
    while (w.graf.isLoadingSaved())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    QApplication::processEvents();
    benchmark::DoNotOptimize(w.graf.grab());
    widestGap = std::max(widestGap, sinceTick.elapsed());
    const qint64 toChart = elapsed.elapsed();
    const auto [after, peak] = residentMb();
    std::printf("view saved: %s, %.1f MB, %d records\n", qPrintable(file.absoluteFilePath()),
                double(file.size()) / 1e6, w.graf.LoadedRecords() - 1);
    std::printf("  drawn chart after %lld ms; widest gap between 100 ms ticks %lld ms\n",
                static_cast<long long>(toChart), static_cast<long long>(widestGap));
    const double top = std::max(peak, peakBefore);
    std::printf("  resident memory: %.0f MiB before, %.0f MiB at the peak (%.2fx the file), "
                "%.0f MiB after\n",
                before, top, top * 1048576.0 / double(file.size()), after);
    if (!w.graf.message().isEmpty())
        std::printf("  message: %s\n", qPrintable(w.graf.message()));
    return 0;
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    // Our own options leave argv before the benchmark library reads the rest.
    const char *snapshotPng = nullptr;
    const char *scroll = "";
    const char *writeLogArg = nullptr;
    const char *filePath = nullptr;
    const char *viewSavedPath = nullptr;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (!takeOption(argv[i], "--snapshot=", &snapshotPng) &&
            !takeOption(argv[i], "--scroll=", &scroll) &&
            !takeOption(argv[i], "--write-log=", &writeLogArg) &&
            !takeOption(argv[i], "--file=", &filePath) &&
            !takeOption(argv[i], "--view-saved=", &viewSavedPath))
            argv[kept++] = argv[i];
    }
    argc = kept;
    argv[argc] = nullptr;

    if (writeLogArg)
        return writeLogOption(writeLogArg);
    if (snapshotPng)
        return snapshot(QString::fromLocal8Bit(snapshotPng), QString::fromLocal8Bit(scroll));
    if (viewSavedPath)
        return viewSavedOption(QString::fromLocal8Bit(viewSavedPath));
    if (filePath) {
        const QFileInfo file(QString::fromLocal8Bit(filePath));
        if (!file.isFile()) {
            std::fprintf(stderr, "graf_bench: no file %s\n", filePath);
            return 2;
        }
        registerFile(file.absoluteFilePath());
    } else {
        registerGenerated();
    }

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
