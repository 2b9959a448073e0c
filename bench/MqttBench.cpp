// What publishing costs: the call the measuring cycle makes for each reading
// (the reading into the outbox on disk, the link's thread told), and how fast
// a backlog left by an outage drains to a broker on this machine, without a
// limit and at the paced rate (max_rate). Starts a Mosquitto broker of its
// own on 127.0.0.1 for the drain.
#include "core/StatusLine.h"
#include "e2e/MqttBroker.h"
#include "mqtt/MqttOutbox.h"
#include "mqtt/MqttPublisher.h"
#include "support/ManualClock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

ReadingMessage reading(int n)
{
    const float base = 20.0f + float(n % 50) / 10.0f;
    return ReadingMessage::fromReading(QDateTime(QDate(2026, 12, 14), QTime(9, 0)).addSecs(n * 10),
                                       {base, base + 1.5f, base - 3.25f, base + 0.5f},
                                       {true, true, true, true},
                                       {QStringLiteral("Kotao"), QStringLiteral("Ulaz"),
                                        QStringLiteral("Izlaz"), QStringLiteral("Okolina")},
                                       QStringLiteral("Line 3"));
}

MqttSettingsFile::Loaded settingsFor(quint16 port, int maxRate)
{
    MqttSettingsFile::Loaded loaded;
    loaded.found = true;
    loaded.settings.host = QStringLiteral("127.0.0.1");
    loaded.settings.port = port;
    loaded.settings.topic = QStringLiteral("bench/panel1");
    loaded.settings.maxRate = maxRate;
    return loaded;
}

// The cycle's share: publish() with the link up (a broker listening).
void BM_Publish(benchmark::State &state)
{
    MqttBroker broker;
    if (!broker.start()) {
        state.SkipWithError("the broker did not start");
        return;
    }
    QTemporaryDir folder;
    ManualClock clock;
    StatusLine statusLine;
    MqttPublisher publisher(settingsFor(broker.port(), 0), folder.filePath(QStringLiteral("out")),
                            clock, statusLine);
    publisher.start();
    int n = 0;
    for (auto _ : state) {
        publisher.publish(reading(n++));
        QCoreApplication::processEvents();
    }
    state.counters["readings/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// A backlog of range(0) readings waiting in the outbox, then the link started
// with max_rate range(1): the time until the broker has acknowledged them all.
void BM_Drain(benchmark::State &state)
{
    const int backlog = int(state.range(0));
    const int maxRate = int(state.range(1));
    MqttBroker broker;
    if (!broker.start()) {
        state.SkipWithError("the broker did not start");
        return;
    }
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir folder;
        const QString outbox = folder.filePath(QStringLiteral("out"));
        {
            MqttOutbox filling(outbox);
            filling.open();
            for (int i = 0; i < backlog; ++i)
                filling.append(reading(i));
            filling.sync();
        }
        ManualClock clock;
        StatusLine statusLine;
        MqttPublisher publisher(settingsFor(broker.port(), maxRate), outbox, clock, statusLine);
        state.ResumeTiming();

        QElapsedTimer timer;
        timer.start();
        publisher.start();
        const bool drained =
            QTest::qWaitFor([&] { return publisher.waiting() == 0; },
                            std::max(60'000, backlog * 2000 / std::max(1, maxRate)));
        seconds += double(timer.nsecsElapsed()) / 1e9;
        if (!drained) {
            state.SkipWithError("the backlog did not drain");
            return;
        }
    }
    state.counters["readings/s"] = double(backlog) * double(state.iterations()) / seconds;
}

BENCHMARK(BM_Publish)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Drain)
    ->Args({3000, 0})
    ->Args({3000, 200})
    ->Args({500, 50})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

} // namespace
