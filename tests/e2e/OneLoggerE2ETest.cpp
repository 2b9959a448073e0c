// One logger per data folder, with the real program and the simulated panel:
// a second start on the folder ends at once and touches nothing while the
// first goes on logging; a logger killed with SIGKILL is followed at once by
// the next start; another folder runs beside it.
#include "LoggerProcess.h"
#include "PanelSimProcess.h"
#include "support/NotAFile.h"
#include "support/QtPrinters.h"
#include "support/TempProgramFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// Sampling time 5 s: a reading every 13 s (STime and the 8 s of the
// requests); after a start the first comes 11 s on, within one period.
constexpr int PeriodMs = 13000;
// What starting the program may take on a busy test machine.
constexpr int StartUpMs = 3000;

// A data folder with sampling time 5 s and COM7 linked to a simulated panel.
class DataFolder
{
public:
    bool set()
    {
        m_folder.write(QStringLiteral("quenovars.ini"),
                       "5,\"\",\"Legend\"\r\n\"A\",\"B\",\"C\",\"D\"\r\n");
        m_folder.write(QStringLiteral("quenovarsPanel1.ini"), "\"7\",\"9600\",\"\",\"Sim\"\r\n");
        return m_sim.start(m_folder.file(QStringLiteral("COM7")));
    }
    QString path() const { return m_folder.path(); }
    QString file(const QString &name) const { return m_folder.file(name); }
    const PanelSimProcess &sim() const { return m_sim; }

    // Every record in every day file (a test that runs over midnight has two).
    qsizetype records() const
    {
        qsizetype n = 0;
        for (QDirIterator it(m_folder.file(QStringLiteral("quenovarsLog")), QDir::Files);
             it.hasNext();) {
            QFile day(it.next());
            if (day.open(QIODevice::ReadOnly))
                n += day.readAll().count("\r\n");
        }
        return n;
    }
    bool recordsReach(qsizetype n, int withinMs) const
    {
        return QTest::qWaitFor([&] { return records() >= n; }, withinMs);
    }

    // Every file but the day files, with a hash of its bytes.
    QStringList filesBesideTheLog() const
    {
        QStringList out;
        QDirIterator it(m_folder.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            if (file.contains(QStringLiteral("/quenovarsLog/")))
                continue;
            QFile f(file);
            const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
            out << file + QLatin1Char(' ') +
                       QString::fromLatin1(
                           QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
        }
        out.sort();
        return out;
    }

    // Whether its lock names `pid`.
    bool lockedBy(qint64 pid) const
    {
        QFile lock(m_folder.file(QStringLiteral("quenovars.lock")));
        return lock.open(QIODevice::ReadOnly) && lock.readLine().trimmed().toLongLong() == pid;
    }

private:
    TempProgramFolder m_folder;
    PanelSimProcess m_sim;
};

// The simulated panel was asked by one logger only: V01 to V04 in turn,
// never one twice.
bool askedInTurn(const QStringList &requests)
{
    static const QStringList cycle{"V01", "V02", "V03", "V04"};
    for (qsizetype i = 0; i < requests.size(); ++i)
        if (requests[i] != cycle[i % 4])
            return false;
    return true;
}

TEST(OneLoggerE2E, OneLoggerPerDataFolder)
{
    QTemporaryDir home;
    DataFolder data;
    ASSERT_TRUE(data.set()) << qPrintable(data.sim().output());

    LoggerProcess first(home.path());
    ASSERT_TRUE(first.start(data.path()));
    ASSERT_TRUE(data.recordsReach(1, StartUpMs + PeriodMs)) << qPrintable(first.err());
    ASSERT_TRUE(data.lockedBy(first.pid()));

    // A second start through another spelling of the folder: it ends at once,
    // says who runs there and changes nothing.
    const QString link = QDir(home.path()).filePath(QStringLiteral("same-folder"));
    ASSERT_TRUE(QFile::link(data.path(), link));
    const QStringList before = data.filesBesideTheLog();
    LoggerProcess second(home.path());
    QElapsedTimer elapsed;
    elapsed.start();
    ASSERT_TRUE(second.start(link));
    ASSERT_TRUE(second.finished(5000));
    EXPECT_LT(elapsed.elapsed(), 5000);
    EXPECT_EQ(second.exitCode(), 3);
    EXPECT_EQ(
        second.err(),
        QStringLiteral("quenovars: already running for %1 (pid %2)\n").arg(link).arg(first.pid()));
    EXPECT_EQ(data.filesBesideTheLog(), before);

    // The first goes on logging, alone on the port.
    const qsizetype logged = data.records();
    ASSERT_TRUE(data.recordsReach(logged + 1, PeriodMs)) << qPrintable(first.err());
    EXPECT_TRUE(first.running());
    EXPECT_TRUE(askedInTurn(data.sim().requests())) << qPrintable(data.sim().output());

    // Killed: its lock stays behind naming it, and the next start takes it
    // over at once and logs within one period. Another folder runs beside it.
    const qint64 killed = first.pid();
    first.kill();
    ASSERT_TRUE(data.lockedBy(killed));
    DataFolder otherData;
    ASSERT_TRUE(otherData.set()) << qPrintable(otherData.sim().output());
    const qsizetype beforeRestart = data.records();
    LoggerProcess third(home.path());
    LoggerProcess other(home.path());
    ASSERT_TRUE(third.start(data.path()));
    ASSERT_TRUE(other.start(otherData.path()));
    ASSERT_TRUE(data.recordsReach(beforeRestart + 1, StartUpMs + PeriodMs))
        << qPrintable(third.err());
    EXPECT_TRUE(data.lockedBy(third.pid()));
    ASSERT_TRUE(otherData.recordsReach(1, StartUpMs + PeriodMs)) << qPrintable(other.err());
    EXPECT_TRUE(otherData.lockedBy(other.pid()));
    EXPECT_TRUE(third.running());
    EXPECT_TRUE(other.running());
    // Nothing of ours to say: the socket the killed one left is replaced too.
    EXPECT_FALSE(third.err().contains(QStringLiteral("quenovars:"))) << qPrintable(third.err());
    EXPECT_TRUE(askedInTurn(otherData.sim().requests())) << qPrintable(otherData.sim().output());

    // Asked to end by the system (shutdown): it ends as closing its window
    // does, and leaves its folder unlocked.
    const qint64 terminated = third.pid();
    third.terminate();
    ASSERT_TRUE(third.finished(10000));
    EXPECT_TRUE(third.exitedNormally());
    EXPECT_EQ(third.exitCode(), 0);
    EXPECT_FALSE(data.lockedBy(terminated));
}

// What stands in place of the files read at start may be no file at all:
// named pipes nobody writes to, or links to an endless device. Each counts as
// a missing file; the logger neither waits on them nor reads them for ever,
// and starts and logs as usual (the default panel port when its settings are
// gone).
TEST(OneLoggerE2E, FilesThatAreNoFilesDoNotStopTheStart)
{
    struct Case
    {
        const char *name;
        NotAFile::Kind kind;
        QStringList files;
    };
    const QStringList others{QStringLiteral("quenovarsAutoPrint.ini"),
                             QStringLiteral("quenovarsPrinter.ini"),
                             QStringLiteral("quenovarsMqtt.ini")};
    const Case cases[] = {
        {"named pipes", NotAFile::Kind::Pipe,
         QStringList{QStringLiteral("quenovars.ini")} + others},
        {"links to /dev/zero", NotAFile::Kind::DeviceLink,
         QStringList{QStringLiteral("quenovarsPanel1.ini")} + others},
    };
    // Both at once, each on its folder.
    QTemporaryDir home;
    std::vector<std::unique_ptr<DataFolder>> data;
    std::vector<std::unique_ptr<LoggerProcess>> loggers;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto &folder = data.emplace_back(std::make_unique<DataFolder>());
        ASSERT_TRUE(folder->set()) << qPrintable(folder->sim().output());
        for (const QString &name : c.files) {
            QFile::remove(folder->file(name));
            ASSERT_TRUE(NotAFile::make(c.kind, folder->file(name))) << qPrintable(name);
        }
        // Without its panel settings the logger asks COM1.
        const QString port = QFileInfo(folder->file(QStringLiteral("COM7"))).symLinkTarget();
        ASSERT_TRUE(QFile::link(port, folder->file(QStringLiteral("COM1"))));
        auto &logger = loggers.emplace_back(std::make_unique<LoggerProcess>(home.path()));
        ASSERT_TRUE(logger->start(folder->path()));
    }
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_TRUE(data[i]->recordsReach(1, StartUpMs + PeriodMs))
            << qPrintable(loggers[i]->err());
        EXPECT_TRUE(loggers[i]->running());
    }
}

} // namespace
