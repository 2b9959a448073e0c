// The real program on the offscreen platform with no printer, killed with
// SIGKILL while its daily print is being written into quenovarsPrint/: no
// empty PDF is left, and the next start prints the day whole.
#include "LoggerProcess.h"
#include "support/QtPrinters.h"
#include "support/TempProgramFolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

// No panel answers, so a cycle ends once its requests have timed out; the
// first, and with it the daily print, well within this.
constexpr int PrintWithinMs = 60000;

// Names created in (or moved into) a folder, as they happen.
class FolderWatch
{
public:
    explicit FolderWatch(const QString &folder)
        : m_fd(inotify_init1(IN_CLOEXEC)),
          m_watch(inotify_add_watch(m_fd, QFile::encodeName(folder).constData(),
                                    IN_CREATE | IN_MOVED_TO))
    {
    }
    ~FolderWatch() { ::close(m_fd); }
    FolderWatch(const FolderWatch &) = delete;
    FolderWatch &operator=(const FolderWatch &) = delete;

    bool ok() const { return m_fd >= 0 && m_watch >= 0; }

    // Waits for a name ending in `suffix` (any name when empty) to appear;
    // false when none did in time.
    bool waitFor(const QString &suffix, int withinMs)
    {
        QElapsedTimer elapsed;
        elapsed.start();
        while (elapsed.elapsed() < withinMs) {
            pollfd ready{m_fd, POLLIN, 0};
            if (::poll(&ready, 1, static_cast<int>(withinMs - elapsed.elapsed())) <= 0)
                return false;
            alignas(inotify_event) char buffer[4096];
            const ssize_t size = ::read(m_fd, buffer, sizeof buffer);
            for (ssize_t at = 0; at < size;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                if (event->len > 0 && QFile::decodeName(event->name).endsWith(suffix))
                    return true;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return false;
    }

private:
    int m_fd;
    int m_watch;
};

// The folder's PDFs and the sizes, and its parts.
struct PrintFolder
{
    explicit PrintFolder(const QString &path)
    {
        const QDir dir(path);
        for (const QFileInfo &file : dir.entryInfoList(QDir::Files | QDir::Hidden)) {
            if (file.fileName().endsWith(QStringLiteral(".pdf")))
                pdfSizes << file.size();
            else if (file.fileName().endsWith(QStringLiteral(".part")))
                ++parts;
        }
    }
    QList<qint64> pdfSizes;
    int parts = 0;
};

// The program with no print server, so no printer: the page goes into a PDF.
class Logger : public LoggerProcess
{
public:
    explicit Logger(const QString &home) : LoggerProcess(home)
    {
        setEnvironment(QStringLiteral("CUPS_SERVER"), home + QStringLiteral("/no-server"));
    }
};

TEST(PrintKillE2ETest, AKilledPrintLeavesNoEmptyPdfAndTheNextStartPrintsTheDay)
{
    TempProgramFolder home;
    TempProgramFolder data;
    // Sampling time 1 s, the daily print due from midnight on, so the first
    // cycle prints; a port that does not exist, so no device is touched.
    data.write(QStringLiteral("quenovars.ini"),
               "1,\"00:00\",\"Legend\"\r\n\"A\",\"B\",\"C\",\"D\"\r\n");
    data.write(QStringLiteral("quenovarsPanel1.ini"),
               "\"/dev/quenovars-no-panel\",\"9600\",\"\",\"None\"\r\n");
    const QString prints = data.file(QStringLiteral("quenovarsPrint"));
    ASSERT_TRUE(QDir().mkpath(prints));
    FolderWatch watch(prints);
    ASSERT_TRUE(watch.ok());

    {
        Logger first(home.path());
        ASSERT_TRUE(first.start(data.path()));
        // Killed the moment the page starts to be written, whatever its name.
        ASSERT_TRUE(watch.waitFor(QString(), PrintWithinMs));
        first.kill();
    }
    const PrintFolder killed(prints);
    for (const qint64 size : killed.pdfSizes)
        EXPECT_GT(size, 0) << "an empty PDF was left";
    if (killed.parts == 0) {
        // The page was whole before the kill landed (a machine too busy to
        // answer within the write): nothing was cut short.
        EXPECT_EQ(killed.pdfSizes.size(), 1);
        return;
    }
    EXPECT_EQ(killed.parts, 1);
    EXPECT_TRUE(killed.pdfSizes.isEmpty());
    // The day was not marked printed.
    EXPECT_FALSE(QFileInfo::exists(data.file(QStringLiteral("quenovarsAutoPrint.ini"))));

    Logger second(home.path());
    ASSERT_TRUE(second.start(data.path()));
    ASSERT_TRUE(watch.waitFor(QStringLiteral(".pdf"), PrintWithinMs));
    second.kill();
    const PrintFolder printed(prints);
    ASSERT_EQ(printed.pdfSizes.size(), 1);
    EXPECT_GT(printed.pdfSizes[0], 0);
}

} // namespace
