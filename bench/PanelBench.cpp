// What one line from the panel costs the program: a reply nobody asked for
// (a device that chatters V04 lines), shown in the window and drawn, and a
// requested V04 that also writes its record. A chattering device sends about
// 125 lines a second at 9600 baud; the program must keep well ahead of that.
#include "core/StatusLine.h"
#include "panel/PanelLink.h"
#include "panel/ui/Panel1.h"
#include "support/FakeBytePort.h"
#include "support/TestContext.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

struct Window
{
    TestContext test{QDateTime(QDate(2024, 12, 3), QTime(9, 7))};
    FakeBytePort *port = nullptr;
    StatusLine statusLine;
    PanelLink link{test.context, statusLine, [this] {
                       auto made = std::make_unique<FakeBytePort>();
                       port = made.get();
                       return made;
                   }};
    Panel1 panel{test.context, statusLine, link};

    Window()
    {
        link.load();
        panel.show();
        QApplication::processEvents();
    }
};

// One unrequested line, then the events it causes (label, tooltip, repaint).
void BM_UnrequestedLine(benchmark::State &state)
{
    Window w;
    int n = 0;
    for (auto _ : state) {
        w.port->feed(QByteArrayLiteral("V04=") + QByteArray::number(20 + (n++ % 50) / 10.0) +
                     "\r\n");
        QApplication::processEvents();
    }
    if (w.panel.link().protocol().unrequested() != qint64(state.iterations()))
        state.SkipWithError("lines were not counted as unrequested");
    state.counters["lines/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// A requested V04: shown, and one record appended to the day log.
void BM_RequestedRecord(benchmark::State &state)
{
    Window w;
    int n = 0;
    for (auto _ : state) {
        w.link.SendRequest(4);
        w.port->feed(QByteArrayLiteral("V04=") + QByteArray::number(20 + (n++ % 50) / 10.0) +
                     "\r\n");
        QApplication::processEvents();
    }
    state.counters["records/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_UnrequestedLine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RequestedRecord)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
