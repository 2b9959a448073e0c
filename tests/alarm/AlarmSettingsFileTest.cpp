/*
 * Checks AlarmSettingsFile, which reads the alarm INI into AlarmSettings (up to four probes and a
 * panel), lists the problems it found, turns them into a note for the operator, and writes
 * settings back. Tables of INI texts are loaded, each in a fresh temporary program folder, and
 * compared both through a one-line-per-section description and by plain equality. Wrong values are
 * expected to turn off only the alarm they belong to, with a message in the operator's words
 * prefixed by the file name. Further tests cover files that cannot be read, the round trip of save
 * and load in a comma-decimal locale, and a save into a read-only folder that must leave the old
 * file as it was.
 */
#include "alarm/AlarmSettingsFile.h"
#include "mqtt/ReadOnlyFolder.h"
#include "support/QtPrinters.h"
#include "support/TempProgramFolder.h"

#include <QDir>
#include <QLocale>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Every problem text is prefixed with this name and ": ".
const QString Name = QStringLiteral("quenovarsAlarms.ini");

// A "-" for no limit keeps an unset limit and a limit of 0 apart in the description.
QString optionalText(const std::optional<double> &value)
{
    return value ? QString::number(*value) : QStringLiteral("-");
}

// The settings one line per section, so that a difference shows where it is.
QString describe(const AlarmSettings &s)
{
    QStringList lines;
    // Probe index i is printed as V0 followed by i+1, so index 0 is V01.
    for (size_t i = 0; i < s.probes.size(); ++i) {
        const std::optional<AlarmSettings::Probe> &p = s.probes[i];
        // Unwatched probes are left out of the description.
        if (!p)
            continue;
        lines << QStringLiteral("V0%1 hh=%2 h=%3 l=%4 ll=%5 db=%6 delay=%7 lost=%8 latch=%9")
                     .arg(i + 1)
                     .arg(optionalText(p->highHigh), optionalText(p->high), optionalText(p->low),
                          optionalText(p->lowLow))
                     .arg(p->deadband)
                     .arg(p->delay)
                     .arg(p->lost)
                     .arg(p->latch);
    }
    if (s.panel)
        lines << QStringLiteral("Panel lost=%1 delay=%2 latch=%3")
                     .arg(s.panel->lost)
                     .arg(s.panel->delay)
                     .arg(s.panel->latch);
    return lines.join(QLatin1Char('\n'));
}

// Only high and low are set; every other member keeps Probe's default.
AlarmSettings::Probe limits(std::optional<double> high, std::optional<double> low)
{
    AlarmSettings::Probe p;
    p.high = high;
    p.low = low;
    return p;
}

class AlarmSettingsFileTest : public ::testing::Test
{
protected:
    QString path() const { return m_folder->paths().alarmSettingsPath(); }
    AlarmSettingsFile::Loaded load() const { return AlarmSettingsFile::load(path()); }
    // Each case of a table in a folder of its own: the toolkit's INI reader
    // keeps what it read of a path, and a file written again within the
    // file system's time stamp step, at the same size, would not be read anew.
    void nextCase() { m_folder = std::make_unique<TempProgramFolder>(); }

    // Each test starts with a fresh folder; nextCase replaces it, and the unique_ptr drops the old
    // one.
    std::unique_ptr<TempProgramFolder> m_folder = std::make_unique<TempProgramFolder>();
};

TEST_F(AlarmSettingsFileTest, NoFileWatchesNothingAndWritesNothing)
{
    const AlarmSettingsFile::Loaded loaded = load();
    // found is false only when nothing exists at the path.
    EXPECT_FALSE(loaded.found);
    EXPECT_EQ(loaded.settings, AlarmSettings{});
    EXPECT_TRUE(loaded.problems.isEmpty());
    EXPECT_TRUE(AlarmSettingsFile::note(path(), loaded).isEmpty());
    // Loading without a file creates nothing in the folder.
    EXPECT_TRUE(m_folder->entries().isEmpty());
}

TEST_F(AlarmSettingsFileTest, ValuesAsTypedWithTheirDefaults)
{
    struct Case
    {
        const char *name;
        QByteArray ini;
        AlarmSettings expected;
    };
    AlarmSettings::Probe full;
    full.high = 80;
    full.low = 5;
    full.highHigh = 90;
    full.lowLow = -2.5;
    full.deadband = 1.5;
    full.delay = 30;
    full.lost = 4;
    full.latch = true;
    AlarmSettings fullFile;
    fullFile.probes[0] = full;
    fullFile.probes[2] = limits(23.1, std::nullopt);
    // Panel{lost, delay, latch}, from lost=5, delay=10 and latch=yes, so "yes" reads as true.
    fullFile.panel = AlarmSettings::Panel{5, 10, true};

    AlarmSettings probeOnly;
    probeOnly.probes[1] = limits(std::nullopt, 0.5);
    // Panel{} is also what the "blanks" row loads from Lost=3, so the default panel waits three
    // cycles.
    probeOnly.panel = AlarmSettings::Panel{};

    AlarmSettings panelOff;
    panelOff.probes[3] = limits(40, 10);
    // Only lost=0 is given; delay and latch keep their defaults.
    panelOff.panel = AlarmSettings::Panel{0, 0, false};

    AlarmSettings panelOnly;
    // delay=2 with lost at its default of 3.
    panelOnly.panel = AlarmSettings::Panel{3, 2, false};

    AlarmSettings emptySection;
    // Empty values leave every member at its default, and the section still brings the panel's
    // default watching.
    emptySection.probes[0] = AlarmSettings::Probe{};
    emptySection.panel = AlarmSettings::Panel{};

    const Case cases[] = {
        {"every key",
         "[V01]\nhigh=80\nlow=5\nhighhigh=90\nlowlow=-2.5\ndeadband=1.5\ndelay=30\nlost=4\n"
         "latch=true\n[V03]\nhigh=23.1\n[Panel]\nlost=5\ndelay=10\nlatch=yes\n",
         fullFile},
        {"a probe alone also watches the panel, three cycles", "[V02]\nlow=.5\n", probeOnly},
        {"lost=0 turns the panel's alarm off", "[V04]\nhigh=40\nlow=10\n[Panel]\nlost=0\n",
         panelOff},
        {"the panel alone", "[Panel]\ndelay=2\n", panelOnly},
        {"blanks, CR LF and any case", "[v01]\r\n HIGH = 80 \r\nLow=5\r\n[panel]\r\nLost=3\r\n",
         [] {
             AlarmSettings s;
             s.probes[0] = limits(80, 5);
             s.panel = AlarmSettings::Panel{};
             return s;
         }()},
        {"an empty value is no limit", "[V01]\nhigh=\nlow=\ndelay=\nlost=\nlatch=\n", emptySection},
        {"an empty file watches nothing", "", AlarmSettings{}},
    };
    for (const Case &c : cases) {
        nextCase();
        m_folder->write(Name, c.ini);
        const AlarmSettingsFile::Loaded loaded = load();
        EXPECT_TRUE(loaded.found) << c.name;
        EXPECT_TRUE(loaded.read.ok) << c.name;
        // The description shows which section differs; the full comparison also catches members
        // the description does not print.
        EXPECT_EQ(describe(loaded.settings), describe(c.expected)) << c.name;
        EXPECT_EQ(loaded.settings, c.expected) << c.name;
        EXPECT_EQ(loaded.problems, QStringList()) << c.name;
    }
}

// Each wrong value turns off the alarm it belongs to and no other (V02 stays
// as it is in every case), and is named in the operator's words.
TEST_F(AlarmSettingsFileTest, AWrongValueTurnsOffItsAlarmOnly)
{
    struct Case
    {
        QByteArray v01; // the [V01] section's lines
        std::optional<AlarmSettings::Probe> expected;
        const char *problem;
    };
    const auto probe = [](std::optional<double> high, std::optional<double> low,
                          std::optional<double> highHigh = std::nullopt,
                          std::optional<double> lowLow = std::nullopt, int lost = 0) {
        // Built on limits(), with the other limits and lost set as given.
        AlarmSettings::Probe p = limits(high, low);
        p.highHigh = highHigh;
        p.lowLow = lowLow;
        p.lost = lost;
        return p;
    };
    const std::optional<double> none;
    // The rows show the reach of each fault: a bad limit drops that limit; high not above low
    // drops both but keeps lost; a bad deadband drops every limit but keeps lost; a bad lost drops
    // only lost; a bad delay or latch drops the whole probe; an unknown key is ignored. "5,5" is
    // not read as a decimal, and inf and nan are refused.
    const Case cases[] = {
        {"high=abc\nlow=5\n", probe(none, 5), "[V01] high=abc is not a number; that alarm is off"},
        {"high=80\nlow=5,5\n", probe(80, none), "[V01] low=5,5 is not a number; that alarm is off"},
        {"high=80\nhighhigh=inf\n", probe(80, none),
         "[V01] highhigh=inf is not a number; that alarm is off"},
        {"low=5\nlowlow=nan\n", probe(none, 5),
         "[V01] lowlow=nan is not a number; that alarm is off"},
        {"high=5\nlow=10\nlost=3\n", probe(none, none, none, none, 3),
         "[V01] high=5 is not above low=10; the High and Low alarms are off"},
        {"high=5\nlow=5\n", probe(none, none),
         "[V01] high=5 is not above low=5; the High and Low alarms are off"},
        {"high=80\nhighhigh=70\n", probe(80, none),
         "[V01] highhigh=70 is below high=80; that alarm is off"},
        {"high=80\nhighhigh=80\n", probe(80, none, 80), nullptr},
        {"low=5\nlowlow=10\n", probe(none, 5), "[V01] lowlow=10 is above low=5; that alarm is off"},
        {"high=80\nlow=5\nhighhigh=90\nlowlow=0\ndeadband=-1\nlost=3\n",
         probe(none, none, none, none, 3),
         "[V01] deadband=-1 is negative; the limit alarms of V01 are off"},
        {"high=80\ndeadband=x\n", probe(none, none),
         "[V01] deadband=x is not a number; the limit alarms of V01 are off"},
        {"high=80\nlost=-1\n", probe(80, none), "[V01] lost=-1 is negative; that alarm is off"},
        {"high=80\nlost=2.5\n", probe(80, none),
         "[V01] lost=2.5 is not a whole number of cycles; that alarm is off"},
        {"high=80\nlost=5000000\n", probe(80, none),
         "[V01] lost=5000000 is more than 1000000 cycles; that alarm is off"},
        {"high=80\nlost=3\ndelay=-5\n", std::nullopt,
         "[V01] delay=-5 is negative; the alarms of V01 are off"},
        {"high=80\ndelay=90000\n", std::nullopt,
         "[V01] delay=90000 is more than 86400 seconds; the alarms of V01 are off"},
        {"high=80\nlatch=maybe\n", std::nullopt,
         "[V01] latch=maybe is neither true nor false; the alarms of V01 are off"},
        {"high=80\nhihg=90\n", probe(80, none), "[V01] has no key \"hihg\"; ignored"},
    };
    // What V02 must load as in every row.
    AlarmSettings::Probe v02 = limits(30, 10);
    v02.delay = 5;
    for (const Case &c : cases) {
        nextCase();
        // V01's lines come first, then a V02 section that is always valid.
        m_folder->write(Name, "[V01]\n" + c.v01 + "[V02]\nhigh=30\nlow=10\ndelay=5\n");
        const AlarmSettingsFile::Loaded loaded = load();
        AlarmSettings expected;
        expected.probes[0] = c.expected;
        expected.probes[1] = v02;
        // A probe section present means the panel is watched with its defaults.
        expected.panel = AlarmSettings::Panel{};
        EXPECT_EQ(describe(loaded.settings), describe(expected)) << c.v01.constData();
        const QStringList problems =
            c.problem ? QStringList{Name + QStringLiteral(": ") + QString::fromUtf8(c.problem)}
                      : QStringList{};
        EXPECT_EQ(loaded.problems, problems) << c.v01.constData();
        // With the file read, the note is the problem lines joined by line breaks; empty when
        // there are none.
        EXPECT_EQ(AlarmSettingsFile::note(path(), loaded), problems.join(QLatin1Char('\n')));
    }
}

TEST_F(AlarmSettingsFileTest, WrongSectionsAndPanelValuesAreNamed)
{
    struct Case
    {
        QByteArray ini;
        std::optional<AlarmSettings::Panel> panel;
        QStringList problems;
    };
    // An unknown section alone leaves no probe and no panel watched; a bad panel value turns the
    // panel off to {0, 0, false} even beside a good delay; several problems are listed in file
    // order.
    const Case cases[] = {
        {"[V05]\nhigh=80\n",
         std::nullopt,
         {"[V05] is no section of this file (V01 to V04, Panel); ignored"}},
        {"high=80\n[Panel]\nlost=3\n",
         AlarmSettings::Panel{},
         {"\"high\" stands before any section; ignored"}},
        {"[Panel]\nlost=x\ndelay=4\n",
         AlarmSettings::Panel{0, 0, false},
         {"[Panel] lost=x is not a number; the panel's alarm is off"}},
        {"[Panel]\ndelay=-1\nlatch=often\nhigh=3\n",
         AlarmSettings::Panel{0, 0, false},
         {"[Panel] delay=-1 is negative; the panel's alarm is off",
          "[Panel] latch=often is neither true nor false; the panel's alarm is off",
          "[Panel] has no key \"high\"; ignored"}},
    };
    for (const Case &c : cases) {
        nextCase();
        m_folder->write(Name, c.ini);
        const AlarmSettingsFile::Loaded loaded = load();
        AlarmSettings expected;
        expected.panel = c.panel;
        EXPECT_EQ(describe(loaded.settings), describe(expected)) << c.ini.constData();
        QStringList problems;
        for (const QString &p : c.problems)
            problems << Name + QStringLiteral(": ") + p;
        EXPECT_EQ(loaded.problems, problems) << c.ini.constData();
    }
}

TEST(AlarmSettingsFile, AFileThatCannotBeReadWatchesNothingAndSaysWhy)
{
    struct Case
    {
        const char *name;
        std::function<void(const TempProgramFolder &)> make;
        const char *reason;
    };
    // A folder at the file's path, and bytes that are not text.
    const Case cases[] = {
        {"a folder",
         [](const TempProgramFolder &f) { QDir().mkpath(f.paths().alarmSettingsPath()); },
         "not a file but a folder"},
        {"binary garbage",
         [](const TempProgramFolder &f) { f.write(Name, QByteArray("[V01]\nhigh=8\0\x1b", 13)); },
         "not a text file"},
    };
    for (const Case &c : cases) {
        // A folder of its own per row, made outside the fixture.
        const TempProgramFolder folder;
        c.make(folder);
        const QString path = folder.paths().alarmSettingsPath();
        const AlarmSettingsFile::Loaded loaded = AlarmSettingsFile::load(path);
        // Something was found at the path but could not be read, so nothing is watched.
        EXPECT_TRUE(loaded.found) << c.name;
        EXPECT_FALSE(loaded.read.ok) << c.name;
        EXPECT_EQ(loaded.settings, AlarmSettings{}) << c.name;
        const QString note = AlarmSettingsFile::note(path, loaded);
        // The note for an unreadable file has a fixed start and end with the reason between.
        EXPECT_TRUE(note.startsWith(Name + QStringLiteral(" not used ("))) << note.toStdString();
        EXPECT_TRUE(note.contains(QString::fromUtf8(c.reason))) << note.toStdString();
        EXPECT_TRUE(note.endsWith(QStringLiteral("; no alarm is watched."))) << note.toStdString();
    }
}

TEST_F(AlarmSettingsFileTest, SavedSettingsLoadBackTheSame)
{
    AlarmSettings::Probe full;
    full.high = 80.25;
    full.low = -5;
    // A large limit and fractional values must survive the text form unchanged.
    full.highHigh = 1e20;
    full.lowLow = -7.125;
    full.deadband = 0.1;
    full.delay = 2.5;
    full.lost = 7;
    full.latch = true;
    AlarmSettings settings;
    settings.probes[0] = full;
    settings.probes[3] = limits(std::nullopt, 3);
    settings.panel = AlarmSettings::Panel{4, 1, true};

    AlarmSettings probesWithoutPanel;
    probesWithoutPanel.probes[1] = limits(40, 20);

    AlarmSettings panelOff = probesWithoutPanel;
    // Probes saved without a panel load back with the panel off, not with the default a probe
    // section alone would bring.
    panelOff.panel = AlarmSettings::Panel{0, 0, false};

    struct Case
    {
        const char *name;
        AlarmSettings saved;
        AlarmSettings loaded;
    };
    const Case cases[] = {
        {"everything", settings, settings},
        {"probes with the panel unwatched", probesWithoutPanel, panelOff},
        {"nothing", AlarmSettings{}, AlarmSettings{}},
    };
    for (const Case &c : cases) {
        nextCase();
        ASSERT_TRUE(AlarmSettingsFile::save(path(), c.saved).ok) << c.name;
        const AlarmSettingsFile::Loaded loaded = load();
        EXPECT_EQ(describe(loaded.settings), describe(c.loaded)) << c.name;
        EXPECT_EQ(loaded.settings, c.loaded) << c.name;
        EXPECT_TRUE(loaded.problems.isEmpty())
            << loaded.problems.join(QLatin1Char('\n')).toStdString();
    }
    // In a language whose decimal separator is a comma the file still has points.
    nextCase();
    // A locale whose decimal separator is a comma, put back to C before the file is checked.
    QLocale::setDefault(QLocale(QLocale::German));
    ASSERT_TRUE(AlarmSettingsFile::save(path(), settings).ok);
    QLocale::setDefault(QLocale::c());
    // The value is written with a point, as load expects.
    EXPECT_TRUE(m_folder->read(Name).contains("high=80.25\n"));
}

TEST_F(AlarmSettingsFileTest, AFailedSaveKeepsTheOldFile)
{
    AlarmSettings settings;
    settings.probes[0] = limits(80, 5);
    ASSERT_TRUE(AlarmSettingsFile::save(path(), settings).ok);
    const QByteArray before = m_folder->read(Name);

    // Makes the folder read-only; where that is not possible the test is skipped with the reason.
    ReadOnlyFolder readOnly(m_folder->path());
    if (!readOnly.ok())
        GTEST_SKIP() << readOnly.why().toStdString();
    settings.probes[0]->high = 90;
    const Outcome saved = AlarmSettingsFile::save(path(), settings);
    // Write access comes back before the checks, so the temporary folder can be removed
    // afterwards.
    readOnly.undo();
    EXPECT_FALSE(saved.ok);
    EXPECT_FALSE(saved.reason.isEmpty());
    // The failed save leaves the earlier bytes untouched.
    EXPECT_EQ(m_folder->read(Name), before);
}

} // namespace
