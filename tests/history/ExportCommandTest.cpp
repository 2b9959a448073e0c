// quenovars --export run as a process: exit codes and messages, the labels
// it takes from the data folder, that it writes nothing but its file, and that
// a write cut off leaves no part of the file under its name.
#include "core/AppPaths.h"
#include "core/BasicSettings.h"
#include "core/PanelSettingsFile.h"
#include "core/SettingsFile.h"
#include "history/ExportFiles.h"
#include "history/ExportText.h"
#include "render/RenderProgram.h"

#include <QDir>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

namespace {

// Lists every name in the folder, hidden and system ones included but not . and .., so a snapshot
// taken before a run and one taken after can differ by any stray file the program leaves.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                                  QDir::System);
}

TEST(ExportCommand, ExitCodesAndMessages)
{
    RenderProgram program;
    ExportFiles files;
    // Days 12-11 and 12-13 get a file at 600-second steps, 86400 / 600 = 144 readings each; 12-12
    // gets none, so a range across it has a gap.
    files.writeDay(QDate(2026, 12, 11), 600);
    files.writeDay(QDate(2026, 12, 13), 600);
    // A file named for 12-20 whose bytes are not log lines; only the case whose range reaches
    // 12-20 reads it.
    files.write(files.dayFile(QDate(2026, 12, 20)), QByteArray("\x7f"
                                                               "ELF\0\0",
                                                               6));
    // Snapshots taken after the test's own files are written, so the checks at the end see only
    // what the runs added.
    const QStringList data = entries(files.folder());
    const QStringList homeBefore = entries(program.home({}));
    const QString out = program.work(QStringLiteral("out.csv"));
    const QString from = QStringLiteral("2026-12-11");
    const QString to = QStringLiteral("2026-12-13");
    const QString exportOption = QStringLiteral("--export");
    const QString format = QStringLiteral("--format");

    struct Case
    {
        const char *name;
        QStringList arguments; // after --data-dir
        int exitCode;
        const char *says; // on stderr
    };
    // Exit code 2 marks a bad command line or unusable day files; 1 marks only the output that
    // cannot be written, here because the folder "none" is never made.
    const Case cases[] = {
        {"the first day after the last", {exportOption, to, from, out}, 2, "is after the last day"},
        {"a month that is none",
         {exportOption, QStringLiteral("2026-13-01"), to, out},
         2,
         "'2026-13-01' is not one"},
        {"a day without dashes",
         {exportOption, from, QStringLiteral("20261213"), out},
         2,
         "takes days as YYYY-MM-DD"},
        {"no file named", {exportOption, from, to}, 2, "--export FROM TO OUT"},
        {"an unknown format",
         {exportOption, from, to, out, format, QStringLiteral("xml")},
         2,
         "csv or influx, not 'xml'"},
        {"a format without export", {format, QStringLiteral("csv")}, 2, "--format goes with"},
        {"with --render",
         {exportOption, from, to, out, QStringLiteral("--size"), QStringLiteral("100x100")},
         2,
         "--export goes alone"},
        {"no day file in the range",
         {exportOption, QStringLiteral("2026-11-01"), QStringLiteral("2026-11-30"), out},
         2,
         "no day file from 2026-11-01 to 2026-11-30"},
        {"a day file that is no log",
         {exportOption, from, QStringLiteral("2026-12-20"), out},
         2,
         "261220.txt"},
        {"a folder that is not there",
         {exportOption, from, to, program.work(QStringLiteral("none/out.csv"))},
         1,
         "cannot write"},
    };
    // Each case must fail before creating out.csv, checked after every run, so the successful run
    // below also starts with nothing at that name.
    for (const Case &c : cases) {
        const RenderProgram::Run run =
            program.run(QStringList{QStringLiteral("--data-dir"), files.folder()} + c.arguments);
        // A crash would also give a nonzero code, so it is ruled out separately before the code is
        // compared.
        EXPECT_FALSE(run.crashed) << c.name;
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name << ": " << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QLatin1String(c.says)))
            << c.name << ": " << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << c.name;
        EXPECT_FALSE(QFile::exists(out)) << c.name;
    }

    // Written: the days there are, the one between said on stderr.
    const RenderProgram::Run run =
        program.run({QStringLiteral("--data-dir"), files.folder(), exportOption, from, to, out});
    // The missing 12-12 is not an error: the run still exits 0, and stderr holds exactly that one
    // note with the path where the day file would be.
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.err.trimmed(), QStringLiteral("quenovars: no day file for 2026-12-12 (%1); the "
                                                "day is left out.")
                                     .arg(files.dayFile(QDate(2026, 12, 12))));
    // One header record plus 144 rows for each of the two days with a file: 1 + 2 * 144 = 289.
    EXPECT_EQ(ExportText::csvRecords(files.read(out)).size(), 1 + 2 * 144);

    // Nothing but the file: no lock, settings, log or folder anywhere.
    EXPECT_EQ(entries(files.folder()), data);
    // Three files: the two days and the 12-20 file, with nothing added beside them.
    EXPECT_EQ(entries(files.logFolder()).size(), 3);
    // The work folder holds the export and nothing else, so the program leaves no temporary or
    // lock file next to it.
    EXPECT_EQ(entries(program.work({})), QStringList{QStringLiteral("out.csv")});
    EXPECT_EQ(entries(program.home({})), homeBefore);
}

TEST(ExportCommand, TakesTheLabelsOfTheDataFolder)
{
    RenderProgram program;
    ExportFiles files;
    files.writeDay(QDate(2026, 12, 13), 3600);
    // The paths are built from the data folder and the program's name, so the settings land where
    // the run with --data-dir looks for them.
    const AppPaths paths(files.folder(), QStringLiteral("quenovars"));
    BasicSettings settings;
    settings.setDefaults();
    // The comma forces the CSV header to quote this label; Naziv3 is cleared so its column falls
    // back to V03.
    settings.Naziv1 = QStringLiteral("Oven, front");
    settings.Naziv3.clear();
    ASSERT_TRUE(SettingsFile::save(paths.settingsPath(), settings).ok);
    PanelSettings panel;
    // A space and an '=' that line protocol must escape inside a tag value.
    panel.Naziv = QStringLiteral("Line 3=east");
    ASSERT_TRUE(PanelSettingsFile::save(paths.windowIniPath(QStringLiteral("Panel1")), panel).ok);

    const QString day = QStringLiteral("2026-12-13");
    const QString csv = program.work(QStringLiteral("day.csv"));
    const QString influx = program.work(QStringLiteral("day.lp"));
    ASSERT_EQ(program
                  .run({QStringLiteral("--data-dir"), files.folder(), QStringLiteral("--export"),
                        day, day, csv})
                  .exitCode,
              0);
    ASSERT_EQ(program
                  .run({QStringLiteral("--data-dir"), files.folder(), QStringLiteral("--export"),
                        day, day, influx, QStringLiteral("--format"), QStringLiteral("influx")})
                  .exitCode,
              0);

    const QList<QStringList> records = ExportText::csvRecords(files.read(csv));
    // 3600-second steps give 24 readings; with the header, 25 records.
    ASSERT_EQ(records.size(), 25);
    // Unset labels keep their defaults, MyLabel2: and MyLabel4:, while the cleared one becomes its
    // column's name.
    EXPECT_EQ(records[0], (QStringList{QStringLiteral("time"), QStringLiteral("Oven, front"),
                                       QStringLiteral("MyLabel2:"), QStringLiteral("V03"),
                                       QStringLiteral("MyLabel4:")}));
    const QList<QByteArray> lines = files.read(influx).split('\n');
    // The first reading (i = 0, a multiple of 53) has all four values empty and gives no line; the
    // other 23 lines each end with '\n', so splitting adds one empty element: 24.
    ASSERT_EQ(lines.size(), 24 - 1 + 1); // the first reading has no value; a last line end
    const ExportText::InfluxPoint point = ExportText::influxPoint(lines[0]);
    ASSERT_TRUE(point.ok) << lines[0].toStdString();
    ASSERT_EQ(point.tags.size(), 1);
    // The panel label comes back with its escapes undone, space and '=' as written.
    EXPECT_EQ(point.tags[0].second, QStringLiteral("Line 3=east"));
}

// The process's files may grow to 64 KiB only; the export needs far more.
// With the signal that brings, the system ends the program in the middle of
// its writing; without it, the write fails.
TEST(ExportCommand, ACutOffWriteLeavesTheOldFile)
{
    RenderProgram program;
    ExportFiles files;
    // 10-second steps give 8640 readings a day, 25920 rows in all, far beyond the 64 KiB limit.
    for (int d = 1; d <= 3; ++d)
        files.writeDay(QDate(2026, 12, d), 10);
    const QString out = program.work(QStringLiteral("out.csv"));
    // The earlier export must still be there, byte for byte, after each cut-off run.
    files.write(out, "the last export\r\n");

    for (const bool signalIgnored : {false, true}) {
        SCOPED_TRACE(signalIgnored ? "the signal ignored" : "ended by the signal");
        QProcess process;
        // Only standard output is forwarded; standard error stays in the pipe so the message can
        // be read below.
        process.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        // The modifier runs in the child after the fork and before the program starts, so the
        // limit and the signal setting bind only the program, never the test.
        process.setChildProcessModifier([signalIgnored] {
            // Soft and hard limits are both 65536 bytes, so the program cannot raise its own
            // limit.
            const rlimit limit{64 * 1024, 64 * 1024};
            setrlimit(RLIMIT_FSIZE, &limit);
            // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of ending the
            // process.
            if (signalIgnored)
                signal(SIGXFSZ, SIG_IGN);
        });
        process.setWorkingDirectory(program.work({}));
        // Started directly, not through program.run, because the child modifier must be set on the
        // QProcess.
        process.start(QStringLiteral(QN_PROGRAM),
                      {QStringLiteral("--data-dir"), files.folder(), QStringLiteral("--export"),
                       QStringLiteral("2026-12-01"), QStringLiteral("2026-12-03"), out});
        // -1 waits with no timeout, however long the export takes.
        ASSERT_TRUE(process.waitForFinished(-1));
        const QString err = QString::fromLocal8Bit(process.readAllStandardError());
        if (signalIgnored) {
            EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(process.exitCode(), 1);
            EXPECT_TRUE(err.contains(QStringLiteral("cannot write"))) << err.toStdString();
        } else {
            // Ended by the signal, the program gets no chance to clean up, yet the check below
            // still holds.
            EXPECT_EQ(process.exitStatus(), QProcess::CrashExit);
        }
        EXPECT_EQ(files.read(out), QByteArray("the last export\r\n"));
    }
}

} // namespace
