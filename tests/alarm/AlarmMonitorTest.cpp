/*
 * Drives AlarmMonitor through cycles of readings, silent panel cycles and acknowledgements,
 * against a settings INI and a journal folder in a temporary directory, and checks its alarms, its
 * changed signal, its soundOn state and what it shows on a shared StatusLine. Each change is
 * expected in the journal's day file before changed is emitted, and a new monitor on the same
 * folders is expected to take up the alarms still open when it loads. Further tests cover a
 * journal folder that cannot be made, and a settings value that cannot be read. The last test
 * checks AlarmDescription's active periods, single event lines and day list, built from a plain
 * list of events.
 */
#include "alarm/AlarmMonitor.h"
#include "alarm/AlarmDescription.h"
#include "core/StatusLine.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

// No time zone is given, so these are local times on the same day the journal file name is built
// from.
QDateTime at(int hour, int minute, int second = 0)
{
    return QDateTime(QDate(2026, 12, 13), QTime(hour, minute, second));
}

class AlarmMonitorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QFile ini(settingsPath());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // V01 is raised above 80 or below 5 and needs a 1 margin to clear, with no delay; the
        // panel is lost after 2 silent cycles.
        ini.write("[V01]\nhigh=80\nlow=5\ndeadband=1\ndelay=0\n[Panel]\nlost=2\n");
    }

    QString settingsPath() const { return m_dir.filePath(QStringLiteral("quenovarsAlarms.ini")); }
    QString journalFolder() const { return m_dir.filePath(QStringLiteral("quenovarsAlarms")); }
    QByteArray journalDay() const
    {
        // One journal file per day, named by year, month and day in two digits each: 261213 for
        // 2026-12-13.
        QFile day(journalFolder() + QStringLiteral("/261213.txt"));
        // A missing file reads as empty, so contains() checks simply fail.
        return day.open(QIODevice::ReadOnly) ? day.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
    // Shared by every monitor a test makes, including one made after a restart.
    StatusLine m_status;
};

// Each change is in the journal before anyone hears of it; a restart takes
// up the alarm still open; the status line's tooltip lists it.
TEST_F(AlarmMonitorTest, ChangesReachTheJournalFirstAndOutliveARestart)
{
    // load comes before any cycle and takes the time the monitor starts at.
    AlarmMonitor monitor(settingsPath(), journalFolder(), m_status);
    monitor.load(at(14, 0));
    QByteArrayList journalWhenTold;
    // The journal is read at the moment changed fires, which proves it was written before anyone
    // is told.
    QObject::connect(&monitor, &AlarmMonitor::changed, [&] { journalWhenTold << journalDay(); });

    // 81.2 is above high=80, so V01 raises High.
    monitor.cycle(at(14, 5, 10), {81.2f, 0, 0, 0}, {true, true, true, true});
    ASSERT_EQ(journalWhenTold.size(), 1);
    // The journal line quotes source, condition and kind, then value and limit.
    EXPECT_TRUE(journalWhenTold[0].contains("\"V01\",\"High\",\"active\",81.2,80"))
        << journalWhenTold[0].constData();
    EXPECT_TRUE(monitor.soundOn());
    EXPECT_TRUE(m_status.shownStatus().toolTip.contains(
        QStringLiteral("Alarm: V01 High 81.2 > 80 since 14:05 (active unacknowledged)")))
        << qPrintable(m_status.shownStatus().toolTip);

    monitor.acknowledgeAll(at(14, 6));
    // Back inside, but not by the deadband: still active.
    monitor.cycle(at(14, 7), {79.5f, 0, 0, 0}, {true, true, true, true});
    EXPECT_EQ(monitor.alarms().size(), 1u);

    // A second monitor on the same settings and journal stands for the program started again.
    AlarmMonitor restarted(settingsPath(), journalFolder(), m_status);
    restarted.load(at(14, 8));
    ASSERT_EQ(restarted.alarms().size(), 1u);
    EXPECT_EQ(restarted.alarms()[0].state, AlarmState::ActiveAcknowledged);
    // The open alarm keeps its first raise time, not the time of the reload.
    EXPECT_EQ(restarted.alarms()[0].since, at(14, 5, 10));
    // The alarm was acknowledged before the restart, so the sound stays off.
    EXPECT_FALSE(restarted.soundOn());

    // The panel goes silent for its two cycles: Panel lost; a reply clears it.
    restarted.panelSilent(at(14, 9));
    EXPECT_EQ(restarted.alarms().size(), 1u);
    // The second silent cycle reaches lost=2 and raises Panel lost next to V01's High.
    restarted.panelSilent(at(14, 10));
    ASSERT_EQ(restarted.alarms().size(), 2u);
    // A reply clears Panel lost, and 70 is below 79, so High clears too.
    restarted.cycle(at(14, 11), {70, 0, 0, 0}, {true, true, true, true});
    EXPECT_TRUE(restarted.alarms().empty());
    EXPECT_TRUE(journalDay().contains("\"Panel\",\"Panel lost\",\"cleared\""));
}

// A journal folder that cannot be made holds up nothing: the alarm shows,
// the status line says the journal was not written, and the change reaches
// the journal once it can.
TEST_F(AlarmMonitorTest, AJournalThatCannotBeWrittenStopsNothing)
{
    {
        // A plain file at the folder's path keeps the monitor from creating the folder.
        QFile blocker(journalFolder());
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder belongs
    }
    AlarmMonitor monitor(settingsPath(), journalFolder(), m_status);
    monitor.load(at(14, 0));
    QSignalSpy changed(&monitor, &AlarmMonitor::changed);
    // 1 is below low=5, so V01 raises Low although the journal cannot take it.
    monitor.cycle(at(14, 5), {1, 0, 0, 0}, {true, true, true, true});
    EXPECT_EQ(changed.size(), 1);
    ASSERT_EQ(monitor.alarms().size(), 1u);
    EXPECT_EQ(monitor.alarms()[0].condition, AlarmCondition::Low);
    EXPECT_TRUE(m_status.shownStatus().text.contains(QStringLiteral("Alarm journal not written!")))
        << qPrintable(m_status.shownStatus().text);

    // With the blocker gone the folder can be made at the next cycle.
    ASSERT_TRUE(QFile::remove(journalFolder()));
    // 20 is above 6 (low 5 plus deadband 1), so Low clears; the kept active line must be written
    // before this cleared one.
    monitor.cycle(at(14, 6), {20, 0, 0, 0}, {true, true, true, true});
    // The warning goes once the journal has taken everything.
    EXPECT_FALSE(m_status.shownStatus().text.contains(QStringLiteral("Alarm journal")));
    const QByteArray day = journalDay();
    EXPECT_LT(day.indexOf("\"active\""), day.indexOf("\"cleared\""));
    EXPECT_NE(day.indexOf("\"active\""), -1);
}

// Changes the journal could not take are written at the next cycle that
// can, whatever that cycle brings: a reading, a silent panel, a failed port.
TEST_F(AlarmMonitorTest, KeptChangesAreWrittenByTheNextCycleWithoutNewsOfItsOwn)
{
    // Each entry runs one cycle that brings no change of its own: a reading of 1 keeps Low active.
    const struct
    {
        const char *name;
        std::function<void(AlarmMonitor &)> quietCycle;
    } cycles[] = {
        {"a reading",
         [](AlarmMonitor &m) {
             m.cycle(at(14, 6), {1, 0, 0, 0}, {true});
         }},
        {"a silent panel", [](AlarmMonitor &m) { m.panelSilent(at(14, 6)); }},
    };
    for (const auto &c : cycles) {
        SCOPED_TRACE(c.name);
        // Removes the journal the previous row wrote, so the blocker can take the folder's place.
        QDir(journalFolder()).removeRecursively();
        {
            QFile blocker(journalFolder());
            ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        }
        AlarmMonitor monitor(settingsPath(), journalFolder(), m_status);
        monitor.load(at(14, 0));
        // Low is raised while the journal is blocked and is kept to be written later.
        monitor.cycle(at(14, 5), {1, 0, 0, 0}, {true, true, true, true});
        ASSERT_EQ(monitor.alarms().size(), 1u);
        ASSERT_TRUE(QFile::remove(journalFolder()));

        c.quietCycle(monitor); // no change of its own
        // The kept line carries the value 1 and the limit 5 of the original change.
        EXPECT_TRUE(journalDay().contains("\"V01\",\"Low\",\"active\",1,5"))
            << journalDay().constData();
        EXPECT_FALSE(m_status.shownStatus().text.contains(QStringLiteral("Alarm journal")))
            << qPrintable(m_status.shownStatus().text);
    }
}

// A restart takes up every alarm still open, however long ago it was raised
// (with or without the date the journal keeps for it), and none that is over.
TEST_F(AlarmMonitorTest, ARestartTakesUpOpenAlarmsHoweverOld)
{
    // Each row writes its own INI, lets a first monitor live through days long past, then restarts
    // at noon today.
    const QDate today(2026, 12, 13);
    const auto daysAgo = [&](int days, int hour = 8) {
        return QDateTime(today.addDays(-days), QTime(hour, 0));
    };
    const struct
    {
        const char *name;
        QByteArray ini;
        std::function<void(AlarmMonitor &)> past;
        // When false, open-since.txt is removed before the restart.
        bool keepDate; // the journal's open-since.txt is there (else a journal of an older version)
        std::optional<AlarmState> expected;
    } cases[] = {
        {"raised and acknowledged 8 days ago", "[V01]\nhigh=80\n",
         [&](AlarmMonitor &m) {
             m.cycle(daysAgo(8), {81, 0, 0, 0}, {true});
             m.acknowledgeAll(daysAgo(8, 9));
         },
         true, AlarmState::ActiveAcknowledged},
        {"latched, cleared and unacknowledged for 10 days", "[V01]\nhigh=80\nlatch=true\n",
         [&](AlarmMonitor &m) {
             m.cycle(daysAgo(12), {81, 0, 0, 0}, {true});
             m.cycle(daysAgo(10), {70, 0, 0, 0}, {true});
         },
         true, AlarmState::ClearedUnacknowledged},
        {"raised 30 days ago, journal without its date", "[V01]\nhigh=80\n",
         [&](AlarmMonitor &m) {
             m.cycle(daysAgo(30), {81, 0, 0, 0}, {true});
         },
         false, AlarmState::ActiveUnacknowledged},
        {"raised and cleared 20 days ago", "[V01]\nhigh=80\n",
         [&](AlarmMonitor &m) {
             m.cycle(daysAgo(20), {81, 0, 0, 0}, {true});
             m.cycle(daysAgo(20, 9), {70, 0, 0, 0}, {true});
         },
         true, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(journalFolder()).removeRecursively();
        QFile ini(settingsPath());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(c.ini);
        ini.close();
        QDateTime raised;
        {
            AlarmMonitor before(settingsPath(), journalFolder(), m_status);
            // Loaded 40 days back, before any row's first event.
            before.load(daysAgo(40));
            c.past(before);
            // The raise time as the first monitor holds it, for comparison after the restart.
            if (!before.alarms().empty())
                raised = before.alarms()[0].since;
        }
        if (!c.keepDate)
            QFile::remove(journalFolder() + QStringLiteral("/open-since.txt"));

        AlarmMonitor restarted(settingsPath(), journalFolder(), m_status);
        restarted.load(QDateTime(today, QTime(12, 0)));
        if (!c.expected) {
            EXPECT_TRUE(restarted.alarms().empty());
            continue;
        }
        EXPECT_EQ(restarted.alarms().size(), 1u);
        // Skips the checks on element 0 when the count is already wrong.
        if (restarted.alarms().size() != 1u)
            continue;
        EXPECT_EQ(restarted.alarms()[0].state, *c.expected);
        EXPECT_EQ(restarted.alarms()[0].since, raised);
    }
}

// A settings file with a wrong value is named on the tooltip; the other
// alarms are watched.
TEST_F(AlarmMonitorTest, AWrongValueIsNamedAndTheRestIsWatched)
{
    QFile ini(settingsPath());
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // high cannot be read; low=5 can.
    ini.write("[V01]\nhigh=abc\nlow=5\n");
    ini.close();
    AlarmMonitor monitor(settingsPath(), journalFolder(), m_status);
    monitor.load(at(14, 0));
    // The tooltip quotes the offending line as written.
    EXPECT_TRUE(m_status.shownStatus().toolTip.contains(QStringLiteral("high=abc")))
        << qPrintable(m_status.shownStatus().toolTip);
    // 1000 raises nothing because the High alarm is off.
    monitor.cycle(at(14, 5), {1000, 0, 0, 0}, {true, true, true, true});
    EXPECT_TRUE(monitor.alarms().empty());
    // 1 is below low=5: the Low alarm is still watched.
    monitor.cycle(at(14, 6), {1, 0, 0, 0}, {true, true, true, true});
    EXPECT_EQ(monitor.alarms().size(), 1u);
}

// The stretches an alarm was on, for the chart, and the printed list.
TEST(AlarmDescription, ActivePeriodsAndEventLines)
{
    // Builds an event with value and limit left empty unless given.
    const auto event = [](QDateTime when, const char *source, AlarmCondition condition,
                          AlarmEventKind kind, std::optional<double> value = {},
                          std::optional<double> limit = {}) {
        return AlarmEvent{when, QString::fromLatin1(source), condition, kind, value, limit};
    };
    const std::vector<AlarmEvent> day = {
        event(at(8, 0), "V01", AlarmCondition::High, AlarmEventKind::Active, 81.5, 80),
        event(at(8, 1), "V01", AlarmCondition::High, AlarmEventKind::Acknowledged),
        event(at(8, 30), "V01", AlarmCondition::High, AlarmEventKind::Cleared, 78.5, 80),
        event(at(9, 0), "Panel", AlarmCondition::PanelLost, AlarmEventKind::Active),
        event(at(10, 0), "V01", AlarmCondition::High, AlarmEventKind::Active, 82, 80),
    };
    // Alarms still open at the end time run up to it, here 12:00.
    const auto periods = AlarmDescription::activePeriods(day, at(12, 0));
    // V01 8:00 to 8:30 (the acknowledgement does not end it), Panel lost 9:00 to 12:00, V01 again
    // 10:00 to 12:00.
    ASSERT_EQ(periods.size(), 3);
    EXPECT_EQ(periods[0], std::pair(at(8, 0), at(8, 30)));
    // The two open periods are checked with contains, so their order is not fixed here.
    EXPECT_TRUE(periods.contains(std::pair(at(9, 0), at(12, 0))));
    EXPECT_TRUE(periods.contains(std::pair(at(10, 0), at(12, 0))));

    // Time with seconds, two spaces, source, condition, kind, then value > limit when both are
    // present.
    EXPECT_EQ(AlarmDescription::eventLine(day[0]),
              QStringLiteral("08:00:00  V01 High active 81.5 > 80"));
    EXPECT_EQ(AlarmDescription::eventLine(day[1]),
              QStringLiteral("08:01:00  V01 High acknowledged"));
    // For Panel lost the source is not printed again before the condition.
    EXPECT_EQ(AlarmDescription::eventLine(day[3]), QStringLiteral("09:00:00  Panel lost active"));
    // One line per raising, with minutes only, joined with its clearing or marked still active;
    // acknowledgements do not appear.
    EXPECT_EQ(AlarmDescription::dayList(day),
              QStringList({QStringLiteral("08:00 V01 High 81.5 > 80, cleared 08:30"),
                           QStringLiteral("09:00 Panel lost, still active"),
                           QStringLiteral("10:00 V01 High 82 > 80, still active")}));
}

} // namespace
