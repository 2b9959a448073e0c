/*
 * Tests for the login autostart entry. `entryPath` places the entry under the config home.
 * `command` rebuilds the program's arguments from a parsed `CommandLine`, and `entryText` turns
 * those arguments into desktop-entry text. `turnOn` writes that text to the path and `turnOff`
 * deletes it. Each returns a `Result` whose `ok` and `message` the test inspects.
 */
#include "app/Autostart.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(Autostart, EntryPathFollowsXdgConfigHome)
{
    // An empty or relative config home falls back to the home folder plus `/.config`. A trailing
    // slash on an absolute one gives no doubled slash: `/cfg/op/` becomes `/cfg/op/autostart/...`.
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
    // A relative `--data-dir` is expected back as an absolute path against the test's current
    // folder. The program started at login then finds the same folder whatever its working
    // directory is.
    const QString data = QDir::current().absoluteFilePath(QStringLiteral("plant/data"));
    // Only `--data-dir` and `--legacy-encoding` carry over, each as two separate words, data
    // folder first whatever order they were given in. `--autostart` itself is never written into
    // the command.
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
        // A parse error would make the built command meaningless, so the case stops here rather
        // than comparing it.
        ASSERT_EQ(line.error, QString()) << arguments.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(Autostart::command(exe, line), command)
            << arguments.join(QLatin1Char(' ')).toStdString();
    }
}

// The Exec line as desktop entries quote it: plain words as they are, others
// in double quotes with their specials escaped, then every backslash doubled.
TEST(Autostart, ExecLineQuotesArguments)
{
    // Worked cases: `/srv/100%` has no space, so it stays unquoted and only its `%` is doubled to
    // `%%`. In the third path each of `$`, `"` and `\` first gets a backslash inside the quotes,
    // then every backslash is doubled. So `$` ends as two backslashes and `$`, and `\` ends as
    // four backslashes.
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
    // The temporary folder is passed as an absolute config home, so the home folder is left empty.
    const QString path = Autostart::entryPath(root.path(), QString());
    const QStringList command{QStringLiteral("/usr/bin/quenovars")};

    const Autostart::Result on = Autostart::turnOn(path, command);
    EXPECT_TRUE(on.ok) << on.message.toStdString();
    EXPECT_TRUE(on.message.contains(path)) << on.message.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file holds exactly the text `entryText` makes for the same command, with nothing added.
    EXPECT_EQ(QString::fromUtf8(file.readAll()), Autostart::entryText(command));
    file.close();
    // Writing over an entry that already exists still reports success.
    EXPECT_TRUE(Autostart::turnOn(path, command).ok); // again: still on

    const Autostart::Result off = Autostart::turnOff(path);
    EXPECT_TRUE(off.ok) << off.message.toStdString();
    EXPECT_FALSE(QFile::exists(path));
    // Removing an entry that is not there succeeds and says it was already off.
    const Autostart::Result again = Autostart::turnOff(path);
    EXPECT_TRUE(again.ok) << again.message.toStdString();
    EXPECT_TRUE(again.message.contains(QStringLiteral("already off")))
        << again.message.toStdString();

    // A file where the autostart folder should be: said, not ignored.
    const QString blocked = root.filePath(QStringLiteral("file/autostart/quenovars.desktop"));
    // A plain file named `file` takes the place of the folder that must hold `autostart`, so the
    // entry cannot be written and `turnOn` has to report it.
    QFile blocker(root.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const Autostart::Result failed = Autostart::turnOn(blocked, command);
    EXPECT_FALSE(failed.ok);
    EXPECT_TRUE(failed.message.contains(QStringLiteral("cannot"))) << failed.message.toStdString();
}

} // namespace
