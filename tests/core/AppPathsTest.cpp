#include "core/AppPaths.h"
#include "core/Autostart.h"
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
    AppPaths::Where where;
    where.exePath = QStringLiteral("/usr/bin/quenovars");
    where.installBinFolder = QStringLiteral("/usr/bin");
    where.home = QStringLiteral("/home/op");
    const AppPaths paths = AppPaths::resolve(where);
    const QString d = QStringLiteral("/home/op/.local/share/quenovars/");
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
    const AppPaths paths(root.filePath(QStringLiteral("share/quenovars")),
                         QStringLiteral("quenovars"));
    EXPECT_TRUE(paths.makeProgramFolder());
    EXPECT_TRUE(QDir(paths.programFolder()).exists());
    EXPECT_TRUE(paths.makeProgramFolder()); // already there

    QFile blocker(root.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const AppPaths blocked(root.filePath(QStringLiteral("file/quenovars")),
                           QStringLiteral("quenovars"));
    EXPECT_FALSE(blocked.makeProgramFolder());
}

TEST(Autostart, EntryPathFollowsXdgConfigHome)
{
    const std::tuple<const char *, const char *> cases[] = {
        {"", "/home/op/.config/autostart/quenovars.desktop"},
        {"/cfg/op/", "/cfg/op/autostart/quenovars.desktop"},
        {"relative", "/home/op/.config/autostart/quenovars.desktop"},
    };
    for (const auto &[configHome, path] : cases)
        EXPECT_EQ(Autostart::entryPath(QString::fromUtf8(configHome), QStringLiteral("/home/op")),
                  QString::fromUtf8(path))
            << configHome;
}

// The program started at login reads the same files the same way.
TEST(Autostart, CommandKeepsWhereAndHowFilesAreRead)
{
    const QString exe = QStringLiteral("/usr/bin/quenovars");
    const QString data = QDir::current().absoluteFilePath(QStringLiteral("plant/data"));
    const std::pair<QStringList, QStringList> cases[] = {
        {{QStringLiteral("--autostart=on")}, {exe}},
        {{QStringLiteral("--autostart=on"), QStringLiteral("--data-dir=plant/data")},
         {exe, QStringLiteral("--data-dir"), data}},
        {{QStringLiteral("--autostart=on"), QStringLiteral("--legacy-encoding=windows-1250")},
         {exe, QStringLiteral("--legacy-encoding"), QStringLiteral("windows-1250")}},
        {{QStringLiteral("--legacy-encoding"), QStringLiteral("ISO-8859-2"),
          QStringLiteral("--autostart=on"), QStringLiteral("--data-dir=/srv/p")},
         {exe, QStringLiteral("--data-dir"), QStringLiteral("/srv/p"),
          QStringLiteral("--legacy-encoding"), QStringLiteral("ISO-8859-2")}},
    };
    for (const auto &[arguments, command] : cases) {
        const CommandLine line = CommandLine::parse(QStringList{exe} + arguments);
        ASSERT_EQ(line.error, QString()) << arguments.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(Autostart::command(exe, line), command)
            << arguments.join(QLatin1Char(' ')).toStdString();
    }
}

// The Exec line as desktop entries quote it: plain words as they are, others
// in double quotes with their specials escaped, then every backslash doubled.
TEST(Autostart, ExecLineQuotesArguments)
{
    const std::pair<QStringList, const char *> cases[] = {
        {{QStringLiteral("/usr/bin/quenovars")}, "Exec=/usr/bin/quenovars\n"},
        {{QStringLiteral("/opt/my logger/quenovars"), QStringLiteral("--data-dir"),
          QStringLiteral("/srv/100%")},
         "Exec=\"/opt/my logger/quenovars\" --data-dir /srv/100%%\n"},
        {{QStringLiteral("/opt/a$b\"c\\d/quenovars")},
         "Exec=\"/opt/a\\\\$b\\\\\"c\\\\\\\\d/quenovars\"\n"},
    };
    for (const auto &[command, exec] : cases) {
        const QString text = Autostart::entryText(command);
        EXPECT_TRUE(text.startsWith(QStringLiteral("[Desktop Entry]\n"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("\nType=Application\n"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(exec))) << text.toStdString();
    }
}

TEST(Autostart, OnWritesTheEntryOffRemovesIt)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString path = Autostart::entryPath(root.path(), QString());
    const QStringList command{QStringLiteral("/usr/bin/quenovars")};

    const Autostart::Result on = Autostart::turnOn(path, command);
    EXPECT_TRUE(on.ok) << on.message.toStdString();
    EXPECT_TRUE(on.message.contains(path)) << on.message.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), Autostart::entryText(command));
    file.close();
    EXPECT_TRUE(Autostart::turnOn(path, command).ok); // again: still on

    const Autostart::Result off = Autostart::turnOff(path);
    EXPECT_TRUE(off.ok) << off.message.toStdString();
    EXPECT_FALSE(QFile::exists(path));
    const Autostart::Result again = Autostart::turnOff(path);
    EXPECT_TRUE(again.ok) << again.message.toStdString();
    EXPECT_TRUE(again.message.contains(QStringLiteral("already off")))
        << again.message.toStdString();

    // A file where the autostart folder should be: said, not ignored.
    const QString blocked = root.filePath(QStringLiteral("file/autostart/quenovars.desktop"));
    QFile blocker(root.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const Autostart::Result failed = Autostart::turnOn(blocked, command);
    EXPECT_FALSE(failed.ok);
    EXPECT_TRUE(failed.message.contains(QStringLiteral("cannot"))) << failed.message.toStdString();
}

} // namespace
