// The alarms as the main window wires them: each reading judged the moment
// its record is written, the panel's alarm line showing that reading, and the
// changes the journal could not take written when the program ends.
#include "app/frmMain.h"
#include "core/ReadingScheduler.h"
#include "panel/Panel1.h"
#include "support/FakeBytePort.h"
#include "support/TestContext.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

const QDateTime Start(QDate(2024, 12, 3), QTime(9, 7));
const QString JournalDay = QStringLiteral("quenovarsAlarms/241203.txt");

// The whole program on an in-memory panel that answers every request at once
// with the value the test sets.
class AlarmWiringTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_test.folder.write(QStringLiteral("quenovars.ini"),
                            "10,\"\",\"Legend\"\r\n\"A\",\"B\",\"C\",\"D\"\r\n");
        m_test.folder.write(QStringLiteral("quenovarsPanel1.ini"),
                            "\"7\",\"9600\",\"\",\"Sim\"\r\n");
        m_test.folder.write(QStringLiteral("quenovarsAlarms.ini"), "[V01]\nhigh=50\n");
        m_main = std::make_unique<frmMain>(m_test.context, [this] {
            auto port = std::make_unique<FakeBytePort>();
            m_port = port.get();
            return port;
        });
        m_main->load();
        m_main->scheduler().stop(); // the ticks are the test's
        QObject::connect(&m_main->scheduler(), &ReadingScheduler::requestValue, [this](int n) {
            m_port->feed(QStringLiteral("V0%1=%2\r").arg(n).arg(m_v01 + n - 1).toLatin1());
        });
    }

    // Ticks until the cycle's record is written, and stops there: the end
    // of the cycle is still two ticks away.
    void untilRecorded(double v01)
    {
        m_v01 = v01;
        m_test.clock.advanceSeconds(10);
        QSignalSpy written(&m_main->panel1(), &Panel1::logWritten);
        for (int tick = 0; tick < 30 && written.isEmpty(); ++tick)
            m_main->scheduler().onTick();
        ASSERT_EQ(written.size(), 1);
    }
    void untilEndOfCycle()
    {
        ReadingScheduler &scheduler = m_main->scheduler();
        do
            scheduler.onTick();
        while (scheduler.TimerCount() != 0);
    }
    QByteArray journal() const { return m_test.folder.read(JournalDay); }

    TestContext m_test{Start};
    FakeBytePort *m_port = nullptr;
    double m_v01 = 20;
    std::unique_ptr<frmMain> m_main;
};

// With the record on disk, its alarm change is in the journal and on the
// alarm line before anything else can happen (the end of the cycle, a kill);
// the end of the cycle judges it no second time.
TEST_F(AlarmWiringTest, AReadingIsJudgedTheMomentItsRecordIsWritten)
{
    const struct
    {
        double v01;
        const char *journalLine; // the change the reading makes, if any
        const char *alarmLine;   // as the line starts once the record is written
    } cycles[] = {
        {60, "\"V01\",\"High\",\"active\",60,50", "V01 High 60 > 50"},
        {70, nullptr, "V01 High 70 > 50"},
        {40, "\"V01\",\"High\",\"cleared\",40,50", ""},
    };
    qsizetype lines = 0;
    for (const auto &c : cycles) {
        SCOPED_TRACE(c.v01);
        untilRecorded(c.v01);
        const QByteArray now = journal();
        if (c.journalLine) {
            ++lines;
            EXPECT_TRUE(now.contains(c.journalLine)) << now.constData();
        }
        EXPECT_EQ(now.count('\n'), lines) << now.constData();
        const QString line = m_main->panel1().alarmLine();
        EXPECT_EQ(line.left(qsizetype(qstrlen(c.alarmLine))), QLatin1String(c.alarmLine))
            << qPrintable(line);
        untilEndOfCycle();
        EXPECT_EQ(journal(), now);
    }
}

// A change kept in memory while the journal's folder could not be made is
// written when the program ends, as it does on Ctrl+Q, closing or SIGTERM.
TEST_F(AlarmWiringTest, ChangesStillKeptAreWrittenWhenTheProgramEnds)
{
    const QString folder = m_test.folder.file(QStringLiteral("quenovarsAlarms"));
    m_test.folder.write(QStringLiteral("quenovarsAlarms"), "in the way");
    untilRecorded(60);
    untilEndOfCycle();
    ASSERT_EQ(m_main->panel1().alarmLine().left(8), QStringLiteral("V01 High"));
    ASSERT_TRUE(QFile::remove(folder));

    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    EXPECT_TRUE(journal().contains("\"V01\",\"High\",\"active\",60,50")) << journal().constData();
}

} // namespace
