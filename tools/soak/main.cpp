// A soak of the logging path in simulation: the real scheduler, panel link,
// protocol and day log, driven by a simulated clock and an in-memory panel
// through many cycles while faults are injected (a silent panel, noise,
// replies in pieces, an adapter unplugged and plugged in again, a disk that
// fills in the middle of a line, a log folder that cannot be written,
// midnight and clock jumps, a power cut that leaves a record cut inside a
// number). At the end every reading the panel gave must be in the day files
// exactly once, no line may be torn, and every record a power cut left cut
// must be set aside once.
//
//   soak [--cycles N] [--seed S] [--folder DIR]
//
// Exits 0 when nothing was lost, 1 when something was, 2 on wrong arguments.
#include "core/AppContext.h"
#include "core/DayLogLine.h"
#include "core/StatusLine.h"
#include "panel/BytePort.h"
#include "panel/PanelLink.h"
#include "station/ReadingScheduler.h"
#include "support/FakeBytePort.h"
#include "support/ImmediateWaiter.h"
#include "support/ManualClock.h"
#include "support/ScriptedMessageBoxes.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <csignal>
#include <cstdio>
#include <random>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Faults, each drawn per cycle with its own odds (out of 10,000).
struct Odds
{
    int silentCycle = 200;  // the panel says nothing for a whole cycle
    int silentValue = 200;  // one request of the cycle goes unanswered
    int garbage = 500;      // noise before a reply
    int split = 1000;       // a reply in pieces, one receive event each
    int unplug = 50;        // the adapter is pulled for 1..3 cycles
    int diskFull = 50;      // the disk fills mid-line for 1..3 cycles
    int folderBlocked = 30; // the day's file cannot be opened for 1..3 cycles
    int clockJump = 10;     // the wall clock is set back or forward
    // -- power cut: a record cut inside a number, without its line end --
    int powerCut = 30;
};

struct Counts
{
    qint64 cycles = 0;
    qint64 silentCycles = 0;
    qint64 silentValues = 0;
    qint64 garbage = 0;
    qint64 split = 0;
    qint64 unplugs = 0;
    qint64 diskFull = 0;
    qint64 folderBlocked = 0;
    qint64 clockJumps = 0;
    qint64 midnights = 0;
    qint64 readings = 0;
    // -- power cut --
    qint64 powerCuts = 0;
};

// The panel at the far end of an in-memory line: after each tick it answers
// the requests written since the last one, as received bytes come after the
// write returns.
struct SimulatedPanel
{
    void answer()
    {
        for (const QByteArray &request : port->takeWritten().split('\r')) {
            const int k = request.size() == 3 ? request.at(2) - '0' : 0;
            if (k < 1 || k > 4 || silent || silentValue == k)
                continue;
            QByteArray reply = QByteArrayLiteral("V0") + char('0' + k) + '=' +
                               QByteArray::number(values[size_t(k - 1)], 'f', 1) + "\r\n";
            if (garbage)
                reply.prepend("\x01#?~noise\x7f\r\n");
            // In pieces, each a receive event of its own.
            for (qsizetype at = 0; at < reply.size(); at += split ? 3 : reply.size())
                port->feed(reply.mid(at, split ? 3 : reply.size()));
        }
    }
    void unplug()
    {
        port->refuseWith(QStringLiteral("No such device: /dev/ttyUSB0 (unplugged)."));
        if (port->isOpen())
            port->lose(QStringLiteral("/dev/ttyUSB0 is gone: the adapter was unplugged or reset."));
    }
    void plugIn() { port->refuseWith({}); }

    FakeBytePort *port = nullptr;
    std::array<double, 4> values{};
    bool silent = false;
    int silentValue = 0;
    bool garbage = false;
    bool split = false;
};

qint64 rssKiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * (sysconf(_SC_PAGESIZE) / 1024) : -1;
}

void limitFileSize(rlim_t bytes)
{
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Drives the logging path through simulated cycles with faults and "
                       "counts readings against records on disk."));
    parser.addHelpOption();
    const QCommandLineOption cyclesOption(QStringLiteral("cycles"),
                                          QStringLiteral("Cycles to run (default 1000000)."),
                                          QStringLiteral("n"), QStringLiteral("1000000"));
    const QCommandLineOption seedOption(QStringLiteral("seed"),
                                        QStringLiteral("Seed of the fault plan (default 1)."),
                                        QStringLiteral("s"), QStringLiteral("1"));
    const QCommandLineOption folderOption(
        QStringLiteral("folder"),
        QStringLiteral("Program folder to log into (default: a new folder under /dev/shm)."),
        QStringLiteral("dir"));
    parser.addOptions({cyclesOption, seedOption, folderOption});
    parser.process(app);
    bool ok = false;
    const qint64 cycles = parser.value(cyclesOption).toLongLong(&ok);
    bool seedOk = false;
    const unsigned seed = parser.value(seedOption).toUInt(&seedOk);
    if (!ok || !seedOk || cycles <= 0) {
        std::fprintf(stderr, "soak: --cycles and --seed take positive whole numbers\n");
        return 2;
    }

    // A disk that fills is played by a file size limit; its signal would end
    // the process instead of failing the write.
    std::signal(SIGXFSZ, SIG_IGN);

    const QString shm =
        QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    QTemporaryDir scratch(shm + QStringLiteral("/quenovars-soak-XXXXXX"));
    const QString folder = parser.isSet(folderOption) ? parser.value(folderOption) : scratch.path();
    QDir().mkpath(folder);

    ManualClock clock(QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
    ImmediateWaiter waiter;
    ScriptedMessageBoxes boxes;
    const AppContext context{AppPaths(folder, QStringLiteral("quenovars")), clock, waiter, boxes};
    SimulatedPanel simulated;
    SimulatedPanel *const panel = &simulated;
    StatusLine statusLine;
    PanelLink link(context, statusLine, [panel] {
        auto made = std::make_unique<FakeBytePort>();
        panel->port = made.get();
        return made;
    });
    ReadingScheduler scheduler(clock);
    QObject::connect(&scheduler, &ReadingScheduler::requestValue, &link, &PanelLink::SendRequest);

    Counts counts;
    QSet<qint64> taken;
    QObject::connect(&link.protocol(), &PanelProtocol::readingComplete, &link, [&] {
        ++counts.readings;
        taken.insert(qint64(link.protocol().Temp()[3]));
    });

    link.load();
    constexpr qint16 STime = 10;
    scheduler.setSTime(STime);

    std::mt19937 random(seed);
    const Odds odds;
    auto chance = [&](int outOf10000) { return int(random() % 10000) < outOf10000; };
    auto span = [&] { return 1 + int(random() % 3); };
    // ---- Fault: the COMn link re-pointed ---------------------------------
    // Now and then, at a cycle's first request, the port's link is made to
    // lead to a second device, where the panel answers from then on; the old
    // device stays present and what is written to it reaches no panel. The
    // link must open the new device after a cycle without a reading: an open
    // port still on the old device at a later cycle's first request counts as
    // not followed.
    constexpr int rePointOdds = 30; // out of 10,000 a cycle
    qint64 rePoints = 0;
    qint64 notFollowed = 0;
    QString panelOn = QStringLiteral("/dev/ttyUSB0");
    qint64 rePointCycle = 0;
    // After the link's own slot: the request has been written.
    QObject::connect(&scheduler, &ReadingScheduler::requestValue, &link, [&](int n) {
        const bool lastCycles = counts.cycles > cycles - 5;
        if (n == 1 && rePointCycle != counts.cycles && panel->port->isOpen() &&
            panel->port->device() != panelOn)
            ++notFollowed;
        if (n == 1 && !lastCycles && rePointCycle != counts.cycles && chance(rePointOdds)) {
            rePointCycle = counts.cycles;
            ++rePoints;
            panelOn = panelOn == QStringLiteral("/dev/ttyUSB0") ? QStringLiteral("/dev/ttyUSB1")
                                                                : QStringLiteral("/dev/ttyUSB0");
            panel->port->setDevice(panelOn);
        }
        if (panel->port->isOpen() && panel->port->device() != panelOn)
            panel->port->takeWritten();
    });
    // ---- end of: the COMn link re-pointed -------------------------------
    int unpluggedFor = 0;
    int diskFullFor = 0;
    int blockedFor = 0;
    QString blockedPath;

    const qint64 rssStart = rssKiB();
    QElapsedTimer elapsed;
    elapsed.start();
    for (qint64 cycle = 1; cycle <= cycles; ++cycle) {
        ++counts.cycles;
        // Each reading carries its cycle in V04, so every record can be found.
        panel->values = {20.0 + double(cycle % 100) / 10.0, 45.5, -4.0, double(cycle)};
        const bool lastCycles = cycle > cycles - 5; // faults end so the kept records go out
        panel->silent = !lastCycles && chance(odds.silentCycle);
        panel->silentValue = !lastCycles && chance(odds.silentValue) ? 1 + int(random() % 4) : 0;
        panel->garbage = chance(odds.garbage);
        panel->split = chance(odds.split);
        counts.silentCycles += panel->silent;
        counts.silentValues += panel->silentValue != 0;
        counts.garbage += panel->garbage;
        counts.split += panel->split;

        if (unpluggedFor > 0 && --unpluggedFor == 0)
            panel->plugIn();
        if (diskFullFor > 0 && --diskFullFor == 0)
            limitFileSize(RLIM_INFINITY);
        if (blockedFor > 0 && --blockedFor == 0) {
            // The day's file as it was before it was blocked.
            QDir(blockedPath).removeRecursively();
            QFile::rename(blockedPath + QStringLiteral(".aside"), blockedPath);
        }

        if (!lastCycles && chance(odds.clockJump)) {
            ++counts.clockJumps;
            switch (random() % 3) {
            case 0:
                clock.advanceSeconds(-3600);
                break;
            case 1:
                clock.advanceSeconds(24 * 3600);
                break;
            default: // back across midnight
                clock.set(QDateTime(clock.now().date(), QTime(0, 0, 5)).addSecs(-30));
                break;
            }
        }
        if (!lastCycles && diskFullFor == 0 && chance(odds.diskFull)) {
            // The next record fits only in part.
            ++counts.diskFull;
            diskFullFor = span();
            const QFileInfo day(QDir(context.paths.logFolder())
                                    .filePath(clock.now().toString(QStringLiteral("yyMMdd")) +
                                              QStringLiteral(".txt")));
            limitFileSize(rlim_t(std::max<qint64>(day.size(), 0)) + 1 + rlim_t(random() % 20));
        }
        if (!lastCycles && blockedFor == 0 && chance(odds.folderBlocked)) {
            // A folder where the day's file should be: it cannot be opened.
            ++counts.folderBlocked;
            blockedFor = span();
            QDir().mkpath(context.paths.logFolder());
            blockedPath = QDir(context.paths.logFolder())
                              .filePath(clock.now().toString(QStringLiteral("yyMMdd")) +
                                        QStringLiteral(".txt"));
            if (QFileInfo(blockedPath).isFile())
                QFile::rename(blockedPath, blockedPath + QStringLiteral(".aside"));
            QDir().mkpath(blockedPath);
        }

        const int unplugAt = !lastCycles && unpluggedFor == 0 && chance(odds.unplug)
                                 ? 1 + int(random() % (STime + 8))
                                 : 0;
        // -- power cut --------------------------------------------------------
        // The power failed while a record was being written: the day's file
        // ends in the start of a line, cut inside its last number, with no
        // line end ("12" of "123.75"). That reading was never taken: the
        // program that wrote it is gone (here: it never existed), so it is
        // neither lost nor expected; the line must go aside into the day
        // file's .torn file at the next write, once, and no day file may keep
        // it. Only in a cycle that writes to that same file (a whole cycle
        // answered, the same day, no other file fault), so that a next write
        // is sure to come.
        if (!lastCycles && unplugAt == 0 && unpluggedFor == 0 && diskFullFor == 0 &&
            blockedFor == 0 && !panel->silent && panel->silentValue == 0 &&
            clock.now().addSecs(STime + 8).date() == clock.now().date() && chance(odds.powerCut)) {
            ++counts.powerCuts;
            const QByteArray whole = DayLogLine::write({21.5f, 45.5f, -4.0f, 123.75f}, clock.now());
            const qsizetype lastNumber = whole.lastIndexOf(',') + 1;
            const QByteArray cut = whole.left(lastNumber + 1 + qsizetype(random() % 5));
            QDir().mkpath(context.paths.logFolder());
            QFile day(QDir(context.paths.logFolder())
                          .filePath(clock.now().toString(QStringLiteral("yyMMdd")) +
                                    QStringLiteral(".txt")));
            if (day.open(QIODevice::Append))
                day.write(cut);
        }
        // -- end of power cut ---------------------------------------------------

        for (int tick = 1; tick <= STime + 8; ++tick) {
            const QDate before = clock.now().date();
            clock.advanceSeconds(1);
            counts.midnights += clock.now().date() != before;
            if (tick == unplugAt) {
                ++counts.unplugs;
                unpluggedFor = span();
                panel->unplug();
            }
            scheduler.onTick();
            panel->answer();
        }
        if (cycle % 100000 == 0)
            std::fprintf(stderr, "soak: %lld cycles, %lld readings, %lld s\n",
                         static_cast<long long>(cycle), static_cast<long long>(counts.readings),
                         static_cast<long long>(elapsed.elapsed() / 1000));
    }
    limitFileSize(RLIM_INFINITY);
    const qint64 rssEnd = rssKiB();

    // Every record on disk, by the cycle in its V04 field.
    QSet<qint64> found;
    qint64 records = 0;
    qint64 duplicates = 0;
    qint64 torn = 0;
    const QDir logs(context.paths.logFolder());
    for (const QFileInfo &day : logs.entryInfoList({QStringLiteral("*.txt")}, QDir::Files)) {
        QFile file(day.filePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        if (!bytes.isEmpty() && !bytes.endsWith("\r\n"))
            ++torn;
        for (const QByteArray &line : bytes.split('\n')) {
            const QByteArray record = line.trimmed();
            if (record.isEmpty())
                continue;
            const QList<QByteArray> fields = record.split(',');
            bool number = false;
            const qint64 id = fields.size() == 5 ? qint64(fields[4].toDouble(&number)) : 0;
            if (!number || !record.startsWith('"')) {
                ++torn;
                continue;
            }
            ++records;
            if (found.contains(id))
                ++duplicates;
            found.insert(id);
        }
    }
    const qint64 lost = (taken - found).size();

    // -- power cut: every cut record set aside once --------------------------
    qint64 setAside = 0;
    for (const QFileInfo &aside : logs.entryInfoList({QStringLiteral("*.txt.torn")}, QDir::Files)) {
        QFile file(aside.filePath());
        if (file.open(QIODevice::ReadOnly))
            setAside += file.readAll().count("\r\n");
    }
    const bool cutsSetAside = setAside == counts.powerCuts;
    // -- end of power cut ---------------------------------------------------
    const qint64 strays = (found - taken).size();

    std::printf("cycles %lld in %.1f s\n", static_cast<long long>(counts.cycles),
                double(elapsed.elapsed()) / 1000.0);
    std::printf(
        "faults: silent cycles %lld, silent values %lld, noise %lld, split replies %lld, "
        "unplugs %lld, disk full %lld, folder blocked %lld, clock jumps %lld, "
        "midnights %lld, power cuts %lld\n",
        static_cast<long long>(counts.silentCycles), static_cast<long long>(counts.silentValues),
        static_cast<long long>(counts.garbage), static_cast<long long>(counts.split),
        static_cast<long long>(counts.unplugs), static_cast<long long>(counts.diskFull),
        static_cast<long long>(counts.folderBlocked), static_cast<long long>(counts.clockJumps),
        static_cast<long long>(counts.midnights), static_cast<long long>(counts.powerCuts));
    std::printf("readings taken %lld, records on disk %lld, lost %lld, duplicated %lld, "
                "not taken %lld, torn lines %lld\n",
                static_cast<long long>(counts.readings), static_cast<long long>(records),
                static_cast<long long>(lost), static_cast<long long>(duplicates),
                static_cast<long long>(strays), static_cast<long long>(torn));
    std::printf("records cut by a power cut %lld, set aside %lld\n",
                static_cast<long long>(counts.powerCuts), static_cast<long long>(setAside));
    std::printf("RSS %lld KiB at start, %lld KiB at end\n", static_cast<long long>(rssStart),
                static_cast<long long>(rssEnd));
    // ---- Fault: the COMn link re-pointed ----
    std::printf("link re-pointed %lld times, not followed by the next cycle %lld\n",
                static_cast<long long>(rePoints), static_cast<long long>(notFollowed));
    if (notFollowed > 0)
        return 1;
    // ---- end of: the COMn link re-pointed ----
    return lost == 0 && duplicates == 0 && strays == 0 && torn == 0 && cutsSetAside ? 0 : 1;
}
