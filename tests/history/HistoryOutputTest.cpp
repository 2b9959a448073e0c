// What the commands that write a file (--render, --export, --render-range,
// --report) do with what stands at its name, and with a day file that has a
// damaged line, run as an operator's script runs them.
#include "history/ExportFiles.h"
#include "history/ExportText.h"
#include "render/RenderProgram.h"

#include <QDir>
#include <QFileInfo>
#include <atomic>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

const QDate First(2026, 10, 24);
const QDate Last(2026, 10, 26);

QString iso(const QDate &day)
{
    return day.toString(Qt::ISODate);
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                                  QDir::System);
}

// What stands at `path` itself (a link is not followed).
mode_t kindAt(const QString &path)
{
    struct stat st
    {
    };
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}

// One command that writes a file: its arguments for OUT, and how what it
// writes begins.
struct Command
{
    const char *name;
    const char *suffix;
    QByteArray begins;
    std::function<QStringList(const ExportFiles &, const QString &out)> arguments;
};

std::vector<Command> commands()
{
    return {
        {"--render", ".png", "\x89PNG",
         [](const ExportFiles &files, const QString &out) {
             return QStringList{QStringLiteral("--render"), files.dayFile(First), out};
         }},
        {"--export", ".csv", "time,",
         [](const ExportFiles &, const QString &out) {
             return QStringList{QStringLiteral("--export"), iso(First), iso(Last), out};
         }},
        {"--render-range", ".png", "\x89PNG",
         [](const ExportFiles &, const QString &out) {
             return QStringList{QStringLiteral("--render-range"), iso(First), iso(Last), out};
         }},
        {"--report", ".pdf", "%PDF-",
         [](const ExportFiles &, const QString &out) {
             return QStringList{QStringLiteral("--report"), iso(First), iso(Last), out};
         }},
    };
}

RenderProgram::Run runIn(const RenderProgram &program, const ExportFiles &files,
                         const QStringList &arguments)
{
    return program.run(QStringList{QStringLiteral("--data-dir"), files.folder()} + arguments);
}

// Runs the command while a reader drains the named pipe at `fifo`, and gives
// what came through it.
QByteArray runReadingPipe(const std::function<RenderProgram::Run()> &run, const QString &fifo,
                          RenderProgram::Run &result)
{
    const int fd = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
    if (fd < 0)
        return {};
    QByteArray got;
    std::atomic<bool> done{false};
    std::thread reader([&] {
        char buffer[65536];
        for (;;) {
            const bool last = done.load();
            pollfd p{fd, POLLIN, 0};
            ::poll(&p, 1, 20);
            ssize_t n;
            while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
                got.append(buffer, qsizetype(n));
            if (last)
                break;
        }
    });
    result = run();
    done = true;
    reader.join();
    ::close(fd);
    return got;
}

class HistoryOutput : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (QDate day = First; day <= Last; day = day.addDays(1))
            readings += files.writeDay(day, 600).size();
        ASSERT_TRUE(QDir().mkpath(program.work(QStringLiteral("elsewhere"))));
    }

    RenderProgram program;
    ExportFiles files;
    qsizetype readings = 0; // of the three days, 25 hours on the 25th
};

// A named pipe is written into (or refused at once when nothing reads it),
// never replaced by a file; a link leads every command to the file behind
// it, and stays a link. Nothing else is left in either folder.
TEST_F(HistoryOutput, APipeOrALinkAtTheNameStaysWhatItIs)
{
    for (const Command &command : commands()) {
        SCOPED_TRACE(command.name);
        const QString suffix = QLatin1String(command.suffix);
        const QString fifo = program.work(QStringLiteral("pipe") + suffix);
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        const QString target = program.work(QStringLiteral("elsewhere/kept") + suffix);
        files.write(target, "the last one");
        const QString link = program.work(QStringLiteral("link") + suffix);
        ASSERT_TRUE(QFile::link(target, link));

        // Nothing reads the pipe: refused, not waited on.
        const RenderProgram::Run unread = runIn(program, files, command.arguments(files, fifo));
        EXPECT_EQ(unread.exitCode, 1) << unread.err.toStdString();
        EXPECT_TRUE(unread.err.contains(QStringLiteral("nothing reads from it")))
            << unread.err.toStdString();
        EXPECT_EQ(kindAt(fifo), mode_t(S_IFIFO));

        RenderProgram::Run piped;
        const QByteArray through = runReadingPipe(
            [&] { return runIn(program, files, command.arguments(files, fifo)); }, fifo, piped);
        EXPECT_EQ(piped.exitCode, 0) << piped.err.toStdString();
        EXPECT_TRUE(through.startsWith(command.begins)) << through.left(16).toStdString();
        EXPECT_EQ(kindAt(fifo), mode_t(S_IFIFO));

        const RenderProgram::Run linked = runIn(program, files, command.arguments(files, link));
        EXPECT_EQ(linked.exitCode, 0) << linked.err.toStdString();
        EXPECT_EQ(kindAt(link), mode_t(S_IFLNK));
        EXPECT_EQ(QFileInfo(link).symLinkTarget(), target);
        EXPECT_TRUE(files.read(target).startsWith(command.begins));

        EXPECT_EQ(entries(program.work({})),
                  (QStringList{QStringLiteral("elsewhere"), QStringLiteral("link") + suffix,
                               QStringLiteral("pipe") + suffix}));
        EXPECT_EQ(entries(program.work(QStringLiteral("elsewhere"))),
                  QStringList{QStringLiteral("kept") + suffix});
        QFile::remove(fifo);
        QFile::remove(link);
        QFile::remove(target);
    }
}

// Devices are written into through a link (the command wants a name with
// its suffix): /dev/null takes everything, /dev/full fails with the
// system's reason. Each stays the device it was.
TEST_F(HistoryOutput, ADeviceIsWrittenIntoNeverReplaced)
{
    const struct
    {
        const char *device;
        int exitCode;
        const char *says;
    } devices[] = {{"/dev/null", 0, ""}, {"/dev/full", 1, "No space left on device"}};
    for (const auto &d : devices) {
        const QString device = QString::fromLatin1(d.device);
        if (kindAt(device) != S_IFCHR)
            continue; // not on this system, or not a device: nothing to try
        for (const Command &command : commands()) {
            SCOPED_TRACE(std::string(command.name) + " into " + d.device);
            const QString link =
                program.work(QStringLiteral("device") + QLatin1String(command.suffix));
            ASSERT_TRUE(QFile::link(device, link));
            const RenderProgram::Run run = runIn(program, files, command.arguments(files, link));
            EXPECT_EQ(run.exitCode, d.exitCode) << run.err.toStdString();
            EXPECT_TRUE(run.err.contains(QLatin1String(d.says))) << run.err.toStdString();
            ASSERT_EQ(kindAt(device), mode_t(S_IFCHR)) << d.device << " is no longer a device";
            EXPECT_EQ(kindAt(link), mode_t(S_IFLNK));
            EXPECT_EQ(entries(program.work({})),
                      (QStringList{QStringLiteral("device") + QLatin1String(command.suffix),
                                   QStringLiteral("elsewhere")}));
            QFile::remove(link);
        }
    }
}

// Four NUL bytes in line 37 of the first day: every command reads the rest
// of that day and the days after, and names the line it skipped. The range
// says so again when it reads the day from its summary file.
TEST_F(HistoryOutput, ADamagedLineIsSkippedAndNamed)
{
    const QString day = files.dayFile(First);
    QByteArray bytes = files.read(day);
    qsizetype at = 0;
    for (int line = 1; line < 37; ++line)
        at = bytes.indexOf('\n', at) + 1;
    bytes.replace(at + 3, 4, QByteArray(4, '\0'));
    files.write(day, bytes);
    const QString note = QStringLiteral("skipped 1 damaged line in %1 (line 37)").arg(day);

    for (const Command &command : commands()) {
        SCOPED_TRACE(command.name);
        const QString out = program.work(QStringLiteral("out") + QLatin1String(command.suffix));
        const int runs = QLatin1String(command.name) == QLatin1String("--render-range") ? 2 : 1;
        for (int run = 0; run < runs; ++run) {
            const RenderProgram::Run done = runIn(program, files, command.arguments(files, out));
            EXPECT_EQ(done.exitCode, 0) << done.err.toStdString();
            EXPECT_TRUE(done.err.contains(note)) << done.err.toStdString();
            EXPECT_TRUE(files.read(out).startsWith(command.begins));
        }
        if (QLatin1String(command.name) == QLatin1String("--export")) {
            EXPECT_EQ(ExportText::csvRecords(files.read(out)).size(), 1 + readings - 1);
        }
    }
}

} // namespace
