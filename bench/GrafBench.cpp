// The log table loader and a whole graph refresh (loader and both charts) at
// the sizes the program meets: a day at 300 s sampling (280 records), a day at
// 10 s (4,800) and a long file opened through "View saved" (100,000).
#include "graph/CAutoData4P.h"
#include "graph/Graf1.h"
#include "graph/GrafChart.h"
#include "log/DailyLog.h"
#include "support/TestContext.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstring>
#include <map>

namespace {

// A log file of `records` readings 10 s apart from midnight, four probes
// drifting like room, radiator, cold store and outside air.
QString logFile(int records)
{
    static QTemporaryDir dir;
    static std::map<int, QString> made;
    if (const auto it = made.find(records); it != made.end())
        return it->second;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("%1.txt").arg(records));
    QByteArray bytes;
    const QDateTime start(QDate(2024, 12, 3), QTime(0, 0));
    for (int r = 0; r < records; ++r) {
        const double t = r / 360.0; // hours
        const std::array<float, 4> temp = {
            float(21.5 + 1.5 * std::sin(t / 3) + 0.05 * ((r * 7) % 11)),
            float(45 + 12 * std::sin(t / 1.7 + 1)),
            float(4 + 0.8 * std::sin(t * 2) + 0.1 * ((r * 3) % 5)),
            float(8 + 6 * std::sin((t - 9) * 3.14159 / 12))};
        bytes += DailyLog::recordLine(temp, start.addSecs(10 * r));
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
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

struct Window
{
    TestContext test;
    Graf1 graf{test.context};
    GrafChart print{GrafChart::printStyle()};

    Window()
    {
        QObject::connect(&graf, &Graf1::printTableChanged, &print,
                         [this](const GrafData &table, int count) {
                             print.setData(table);
                             print.setRecordCount(count);
                         });
        graf.setLegend(QStringLiteral("Legend: V01=RED  V02=BLU  V03=YEL  V04=GRN"));
        // The print page stays hidden until it prints; its chart still
        // follows every refresh.
        print.resize(1030, 750);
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
        benchmark::DoNotOptimize(result.table);
    }
    counters(state, records, bytes);
}

// Loader and both charts, as after every log record.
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

// "View saved": file chosen, loaded into both charts, the window drawn.
void BM_ViewSaved(benchmark::State &state)
{
    const int records = int(state.range(0));
    const QString path = logFile(records);
    Window w;
    w.graf.setFileChooser([&](const QString &) { return path; });
    for (auto _ : state) {
        w.graf.viewSaved();
        QApplication::processEvents();
        benchmark::DoNotOptimize(w.graf.grab());
    }
    counters(state, records, QFileInfo(path).size());
}

BENCHMARK(BM_Loader)->Arg(280)->Arg(4800)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Refresh)->Arg(280)->Arg(4800)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshAndDraw)->Arg(280)->Arg(4800)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewSaved)->Arg(100000)->Unit(benchmark::kMillisecond);

// Draws the graph window over a 4,800-record day into a picture.
int snapshot(const QString &png)
{
    Window w;
    w.graf.setCurrentFile(logFile(4800));
    w.graf.refreshCurrentFile();
    QApplication::processEvents();
    return w.graf.grab().save(png) ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--snapshot=", 11) == 0)
            return snapshot(QString::fromLocal8Bit(argv[i] + 11));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
