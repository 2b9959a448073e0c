/*
 * Checks that one folder is held by one logger at a time through its quenovars.lock file. A second
 * InstanceLock on a held folder gets HeldElsewhere with the holder's pid until the first calls
 * release(), which removes the file. Folders are compared through key(), so a symbolic link or a
 * path through '..' reaches the same lock, while a sibling or a subfolder gets its own. A lock
 * file whose holder is gone is taken over at once, and a folder that cannot hold the file gives
 * Unavailable with a reason.
 */
#include "app/InstanceLock.h"
#include "support/QtPrinters.h"
#include "support/TempProgramFolder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>
#include <gtest/gtest.h>

namespace {

using State = InstanceLock::State;

// The holder's pid as the lock file in `folder` names it, seen by a second
// start; 0 when the folder is free.
qint64 holderSeenFrom(const AppPaths &paths)
{
    InstanceLock second(paths);
    // Any state but HeldElsewhere gives 0, Held included, so 0 also comes back when this probe
    // found the folder free and took it itself.
    return second.take() == State::HeldElsewhere ? second.holderPid() : 0;
}

TEST(InstanceLock, ASecondLockOnTheFolderIsRefusedWithTheHoldersPidUntilReleased)
{
    TempProgramFolder folder;
    InstanceLock first(folder.paths());
    ASSERT_EQ(first.take(), State::Held);
    EXPECT_TRUE(QFile::exists(folder.file(QStringLiteral("quenovars.lock"))));

    InstanceLock second(folder.paths());
    EXPECT_EQ(second.take(), State::HeldElsewhere);
    // Both locks live in this one process, so the pid the lock file names is the test's own.
    EXPECT_EQ(second.holderPid(), QCoreApplication::applicationPid());
    // Asking again changes nothing while the first holds it.
    EXPECT_EQ(second.take(), State::HeldElsewhere);

    // Releasing removes the file, and then the roles swap: the lock that was refused now holds the
    // folder and the first is refused, so a released lock can be taken again later.
    first.release();
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("quenovars.lock"))));
    EXPECT_EQ(second.take(), State::Held);
    EXPECT_EQ(first.take(), State::HeldElsewhere);
}

TEST(InstanceLock, EverySpellingOfTheFolderIsTheSameFolderAndOthersRunBesideIt)
{
    TempProgramFolder folder;
    TempProgramFolder other;
    // The link in the other temporary folder points at the locked one; the 'sub' folder exists so
    // that the path down through it and back up resolves.
    ASSERT_TRUE(QDir().mkdir(folder.file(QStringLiteral("sub"))));
    const QString link = other.file(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(folder.path(), link));
    ASSERT_TRUE(QDir().mkdir(other.file(QStringLiteral("data"))));

    InstanceLock first(folder.paths());
    ASSERT_EQ(first.take(), State::Held);
    struct Case
    {
        const char *name;
        QString folder;
        State state;
    };
    const Case cases[] = {
        {"through a symbolic link", link, State::HeldElsewhere},
        {"through a link and back", link + QStringLiteral("/sub/.."), State::HeldElsewhere},
        {"another folder", other.file(QStringLiteral("data")), State::Held},
        {"a folder inside it", folder.file(QStringLiteral("sub")), State::Held},
    };
    for (const Case &c : cases) {
        InstanceLock lock(AppPaths(c.folder, QStringLiteral("quenovars")));
        EXPECT_EQ(lock.take(), c.state) << c.name;
        // Keys match in exactly the cases that are refused, so the key is what decides whether two
        // spellings share one lock.
        EXPECT_EQ(lock.key() == first.key(), c.state == State::HeldElsewhere)
            << c.name << ": " << qPrintable(lock.key());
    }
}

// A program that has ended, and one that runs for the whole test and never
// touches the lock.
struct Processes
{
    Processes()
    {
        ended.start(QStringLiteral("true"), {});
        ended.waitForStarted();
        // processId() is read between start and finish because it gives 0 once the process has
        // ended; endedPid keeps the pid of a program known to be gone.
        endedPid = ended.processId();
        ended.waitForFinished();
        // cat with no input keeps running until the destructor kills it, which gives a live pid
        // that is not this program.
        running.start(QStringLiteral("cat"), {});
        running.waitForStarted();
    }
    ~Processes()
    {
        running.kill();
        running.waitForFinished();
    }
    QProcess ended;
    qint64 endedPid = 0;
    QProcess running;
};

// Lock files left by a logger that was killed or lost its power: taken over
// at once, whatever their age.
TEST(InstanceLock, ALockWhoseHolderIsGoneIsTakenAtOnce)
{
    Processes processes;
    ASSERT_GT(processes.endedPid, 0);
    ASSERT_EQ(processes.running.state(), QProcess::Running);
    const QByteArray us = QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8();
    const QByteArray host = QSysInfo::machineHostName().toUtf8();
    const QByteArray machine = QSysInfo::machineUniqueId();
    const QByteArray boot = QSysInfo::bootUniqueId();
    const QByteArray ownPid = QByteArray::number(QCoreApplication::applicationPid());
    const QByteArray livePid = QByteArray::number(processes.running.processId());
    struct Case
    {
        const char *name;
        QByteArray pid;
        QByteArray program;
        QByteArray bootId;
    };
    // Each case keeps the host and machine id this machine reports and changes one thing: a pid
    // that has ended, a live pid running another program, a live pid running the very program the
    // file names, or this process itself under another boot id. Every one must count as a lock
    // with no holder.
    const Case cases[] = {
        {"its pid has ended", QByteArray::number(processes.endedPid), us, boot},
        {"its pid now runs another program", livePid, us, boot},
        {"its pid now runs a program of the same name", livePid, "cat", boot},
        {"written before the machine started", ownPid, us, "another-boot"},
    };
    for (const Case &c : cases) {
        TempProgramFolder folder;
        folder.write(QStringLiteral("quenovars.lock"), c.pid + '\n' + c.program + '\n' + host +
                                                           '\n' + machine + '\n' + c.bootId + '\n');
        InstanceLock lock(folder.paths());
        QElapsedTimer elapsed;
        elapsed.start();
        EXPECT_EQ(lock.take(), State::Held) << c.name;
        // Under a second: a stale lock is taken over with no waiting, whatever its age.
        EXPECT_LT(elapsed.elapsed(), 1000) << c.name;
        EXPECT_EQ(holderSeenFrom(folder.paths()), QCoreApplication::applicationPid()) << c.name;
    }
}

TEST(InstanceLock, AFolderWhereNoLockCanBeMadeSaysWhy)
{
    TempProgramFolder folder;
    InstanceLock lock(
        AppPaths(folder.file(QStringLiteral("missing")), QStringLiteral("quenovars")));
    EXPECT_EQ(lock.take(), State::Unavailable);
    EXPECT_TRUE(lock.reason().contains(folder.file(QStringLiteral("missing/quenovars.lock"))))
        << qPrintable(lock.reason());
}

} // namespace
