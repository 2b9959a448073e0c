/*
 * Checks how AppPaths::resolve picks the program folder and the name for files from a Where record
 * of inputs: executable path, --data-dir value, current folder, install bin folder, writability,
 * XDG data home and home, so no real environment is read. The resolved object then names each file
 * inside that folder, and makeProgramFolder creates that folder.
 */
#include "core/AppPaths.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Where the files go, for a build folder, a portable copy, an installation
// and --data-dir, each with and without $XDG_DATA_HOME.
TEST(AppPaths, TheProgramFolderByTheRule)
{
    struct Case
    {
        const char *name;
        const char *exe;
        const char *dataDir;
        bool writable;
        const char *xdgDataHome;
        const char *folder;
        const char *exeName;
    };
    // An executable in installBinFolder counts as installed even when its folder is writable.
    // Elsewhere, a writable folder makes a portable copy that takes its own file name as exe name,
    // while a read-only folder counts as installed. Every installed case gets quenovars and
    // ~/.local/share/quenovars, or an absolute XDG_DATA_HOME plus quenovars.
    const Case cases[] = {
        {"build folder", "/src/build/src/app/quenovars", "", true, "", "/src/build/src/app",
         "quenovars"},
        {"portable copy under another name", "/opt/plant/logger", "", true, "", "/opt/plant",
         "logger"},
        {"installed", "/usr/bin/quenovars", "", false, "", "/home/op/.local/share/quenovars",
         "quenovars"},
        {"installed, run by root (bin folder writable)", "/usr/bin/quenovars", "", true, "",
         "/home/op/.local/share/quenovars", "quenovars"},
        {"installed under another name", "/usr/bin/qv", "", false, "",
         "/home/op/.local/share/quenovars", "quenovars"},
        {"installed with XDG_DATA_HOME", "/usr/bin/quenovars", "", false, "/data/op",
         "/data/op/quenovars", "quenovars"},
        {"a relative XDG_DATA_HOME is ignored", "/usr/bin/quenovars", "", false, "data",
         "/home/op/.local/share/quenovars", "quenovars"},
        {"read-only folder elsewhere counts as installed", "/mnt/cd/quenovars", "", false, "",
         "/home/op/.local/share/quenovars", "quenovars"},
        {"installed, --data-dir", "/usr/bin/qv", "/srv/probes/", false, "/data/op", "/srv/probes",
         "quenovars"},
        {"portable, --data-dir", "/opt/plant/logger", "/srv/probes", true, "", "/srv/probes",
         "logger"},
        {"relative --data-dir", "/usr/bin/quenovars", "../logs", false, "", "/home/op/logs",
         "quenovars"},
    };
    for (const Case &c : cases) {
        AppPaths::Where where;
        where.exePath = QString::fromUtf8(c.exe);
        where.dataDirOption = QString::fromUtf8(c.dataDir);
        where.currentDir = QStringLiteral("/home/op/work");
        where.installBinFolder = QStringLiteral("/usr/bin");
        where.exeFolderWritable = c.writable;
        where.xdgDataHome = QString::fromUtf8(c.xdgDataHome);
        where.home = QStringLiteral("/home/op");
        const AppPaths paths = AppPaths::resolve(where);
        EXPECT_EQ(paths.programFolder(), QString::fromUtf8(c.folder)) << c.name;
        EXPECT_EQ(paths.exeName(), QString::fromUtf8(c.exeName)) << c.name;
    }
}

// Every file keeps its name in whichever folder is chosen, the COMn links too.
TEST(AppPaths, SameNamesInTheChosenFolder)
{
    // Only the exe path, the bin folder and home are set; the exe sits in the bin folder, which
    // makes this an installed copy.
    AppPaths::Where where;
    where.exePath = QStringLiteral("/usr/bin/quenovars");
    where.installBinFolder = QStringLiteral("/usr/bin");
    where.home = QStringLiteral("/home/op");
    const AppPaths paths = AppPaths::resolve(where);
    const QString d = QStringLiteral("/home/op/.local/share/quenovars/");
    // Every path but the COM link is the folder plus quenovars and a suffix; inProgramFolder joins
    // any bare name to the folder.
    EXPECT_EQ(paths.settingsPath(), d + QStringLiteral("quenovars.ini"));
    EXPECT_EQ(paths.windowIniPath(QStringLiteral("Panel1")),
              d + QStringLiteral("quenovarsPanel1.ini"));
    EXPECT_EQ(paths.autoPrintMarkPath(), d + QStringLiteral("quenovarsAutoPrint.ini"));
    EXPECT_EQ(paths.logFolder(), d + QStringLiteral("quenovarsLog"));
    EXPECT_EQ(paths.printFolder(), d + QStringLiteral("quenovarsPrint"));
    EXPECT_EQ(paths.alarmSettingsPath(), d + QStringLiteral("quenovarsAlarms.ini"));
    EXPECT_EQ(paths.alarmJournalFolder(), d + QStringLiteral("quenovarsAlarms"));
    EXPECT_EQ(paths.lockPath(), d + QStringLiteral("quenovars.lock"));
    EXPECT_EQ(paths.inProgramFolder(QStringLiteral("COM1")), d + QStringLiteral("COM1"));
}

TEST(AppPaths, MakesTheFolderWhenNeeded)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // This constructor takes the folder and the name directly; share does not exist yet under the
    // root, so making the folder creates both levels.
    const AppPaths paths(root.filePath(QStringLiteral("share/quenovars")),
                         QStringLiteral("quenovars"));
    EXPECT_TRUE(paths.makeProgramFolder());
    EXPECT_TRUE(QDir(paths.programFolder()).exists());
    EXPECT_TRUE(paths.makeProgramFolder()); // already there

    // A plain file where a parent folder belongs makes the creation fail.
    QFile blocker(root.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const AppPaths blocked(root.filePath(QStringLiteral("file/quenovars")),
                           QStringLiteral("quenovars"));
    EXPECT_FALSE(blocked.makeProgramFolder());
}

} // namespace
