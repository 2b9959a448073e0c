// The alarm settings dialog: it shows the alarms' file, names each value that
// cannot be used and keeps Save from writing it, writes what is shown, and
// changes nothing on Esc or Cancel. Worked with the keys alone as well.
#include "alarm/ui/frmAlarmSettings.h"
#include "alarm/AlarmSettingsFile.h"
#include "support/QtPrinters.h"
#include "support/TempProgramFolder.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace {

// File name inside the test's program folder; tests write through it and read back through path(),
// so they rely on it being the file that alarmSettingsPath points to.
const QString Name = QStringLiteral("quenovarsAlarms.ini");

// The system's language for one test.
class LocaleScope
{
public:
    // m_before is default-constructed before this body runs, so it holds the default locale as it
    // was before the new one is set.
    explicit LocaleScope(const QLocale &locale) { QLocale::setDefault(locale); }
    // Puts the earlier default back when the scope ends, so a later test does not inherit this
    // test's decimal separator.
    ~LocaleScope() { QLocale::setDefault(m_before); }

private:
    QLocale m_before;
};

// A dialog on a program folder of its own, and what it saved.
struct Dialog
{
    // The lambda captures this, so every saved emission is appended to this object's own record,
    // in the order emitted.
    Dialog()
    {
        QObject::connect(&dialog, &frmAlarmSettings::saved,
                         [this](const AlarmSettings &s) { saved.push_back(s); });
    }

    QString path() const { return folder.paths().alarmSettingsPath(); }
    // Reads the file the way the program would, giving both the settings and any problems the
    // reader found.
    AlarmSettingsFile::Loaded readBack() const { return AlarmSettingsFile::load(path()); }

    // Looks a widget up by object name; a missing one is reported with its name, and the test goes
    // on with a null pointer.
    template <typename T = QLineEdit> T *field(const char *name) const
    {
        T *found = dialog.findChild<T *>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QCheckBox *box(const char *name) const { return field<QCheckBox>(name); }
    QPushButton *button(const char *name) const { return field<QPushButton>(name); }
    QLabel *label(const char *name) const { return field<QLabel>(name); }

    // Declared before dialog so it is built first: the dialog's constructor takes its path from
    // folder.paths().
    TempProgramFolder folder;
    frmAlarmSettings dialog{folder.paths().alarmSettingsPath()};
    // One entry per saved signal; empty means Save wrote nothing the dialog announced.
    std::vector<AlarmSettings> saved;
};

// Only high and low are set; every other member keeps the Probe default, as a watched row with
// those two fields typed would give.
AlarmSettings::Probe probe(std::optional<double> high, std::optional<double> low)
{
    AlarmSettings::Probe p;
    p.high = high;
    p.low = low;
    return p;
}

// Every kind of value, as a file holds them.
const QByteArray EveryKey = "[V01]\nhigh=80\nlow=5\nhighhigh=90\nlowlow=-2.5\ndeadband=1.5\n"
                            "delay=30\nlost=4\nlatch=true\n[V03]\nhigh=23.1\n"
                            "[Panel]\nlost=5\ndelay=10\nlatch=yes\n";

TEST(frmAlarmSettings, ShowsTheFileEditedAndSavesWhatIsShown)
{
    Dialog d;
    d.folder.write(Name, EveryKey);
    const AlarmSettingsFile::Loaded before = d.readBack();
    // Asserted so that later comparisons test the dialog and not the file reader.
    ASSERT_TRUE(before.problems.isEmpty()) << qPrintable(before.problems.join(u'\n'));
    // Four labels for V01 to V04; the empty and the blank one leave the bare probe name, and '&'
    // is doubled in the box caption because Qt button text treats a single '&' as a mnemonic mark.
    d.dialog.setLabels({QStringLiteral("Boiler"), QString(), QStringLiteral("Supply & return"),
                        QStringLiteral("  ")});
    // Loaded before show, so the fields are filled when the dialog first appears.
    d.dialog.load(before.settings);
    d.dialog.show();

    // V03's section holds only high, so its low shows empty while its delay and lost show 0.
    const struct
    {
        const char *field;
        const char *text;
    } shown[] = {
        {"txtHighHigh1", "90"},  {"txtHigh1", "80"},  {"txtLow1", "5"},  {"txtLowLow1", "-2.5"},
        {"txtDeadband1", "1.5"}, {"txtDelay1", "30"}, {"txtLost1", "4"}, {"txtHigh3", "23.1"},
        {"txtLow3", ""},         {"txtDelay3", "0"},  {"txtLost3", "0"}, {"txtPanelLost", "5"},
        {"txtPanelDelay", "10"},
    };
    for (const auto &s : shown)
        EXPECT_EQ(d.field(s.field)->text(), QLatin1String(s.text)) << s.field;
    // V02 and V04 have no section in EveryKey, so their boxes stay clear; the panel's "latch=yes"
    // reads as ticked.
    const struct
    {
        const char *box;
        bool checked;
    } boxes[] = {{"chkOn1", true},       {"chkLatch1", true},  {"chkOn2", false},
                 {"chkOn3", true},       {"chkLatch3", false}, {"chkOn4", false},
                 {"chkPanelLatch", true}};
    for (const auto &b : boxes)
        EXPECT_EQ(d.box(b.box)->isChecked(), b.checked) << b.box;
    // The rows are captioned with the probes' labels; a probe not watched has
    // nothing to edit.
    EXPECT_EQ(d.box("chkOn1")->text(), QStringLiteral("V01 Boiler"));
    EXPECT_EQ(d.box("chkOn2")->text(), QStringLiteral("V02"));
    EXPECT_EQ(d.box("chkOn3")->text(), QStringLiteral("V03 Supply && return"));
    EXPECT_EQ(d.box("chkOn4")->text(), QStringLiteral("V04"));
    // A row whose probe is not watched cannot be edited.
    EXPECT_FALSE(d.field("txtHigh2")->isEnabled());
    EXPECT_TRUE(d.field("txtHigh3")->isEnabled());
    EXPECT_FALSE(d.label("lblProblems")->isVisible());
    // With nothing edited, settings() must equal exactly what was loaded.
    EXPECT_EQ(d.dialog.settings(), before.settings);

    // V01's High raised and its LowLow taken away, V02 watched, V03 not, the
    // panel's alarm off.
    d.field("txtHigh1")->setText(QStringLiteral(" 85 "));
    // A cleared field is expected to drop the value (lowLow reset below), not to become 0.
    d.field("txtLowLow1")->clear();
    d.box("chkOn2")->setChecked(true);
    d.field("txtHigh2")->setText(QStringLiteral("40"));
    d.field("txtLow2")->setText(QStringLiteral("20"));
    d.box("chkOn3")->setChecked(false);
    d.field("txtPanelLost")->setText(QStringLiteral("0"));
    // " 85 " is read as 85 despite its spaces; unticking V03 drops the whole probe even though its
    // fields still hold values; a panel lost of 0 stays a present 0.
    AlarmSettings expected = before.settings;
    expected.probes[0]->high = 85;
    expected.probes[0]->lowLow.reset();
    expected.probes[1] = probe(40, 20);
    expected.probes[2].reset();
    expected.panel->lost = 0;
    // settings() follows the edits before anything is saved.
    EXPECT_EQ(d.dialog.settings(), expected);

    ASSERT_TRUE(d.button("cmdSave")->isEnabled());
    d.button("cmdSave")->click();
    // Save closes the dialog as accepted, emits once, and the file it wrote reads back with no
    // problems and the same settings.
    EXPECT_FALSE(d.dialog.isVisible());
    EXPECT_EQ(d.dialog.result(), QDialog::Accepted);
    ASSERT_EQ(d.saved.size(), 1u);
    EXPECT_EQ(d.saved[0], expected);
    const AlarmSettingsFile::Loaded after = d.readBack();
    EXPECT_TRUE(after.problems.isEmpty()) << qPrintable(after.problems.join(u'\n'));
    EXPECT_EQ(after.settings, expected);
}

// Without a file yet, the panel's row shows the default a file has, and a
// probe set up alone saves the panel watched by it.
TEST(frmAlarmSettings, WithoutAFileThePanelRowShowsAndSavesTheFilesDefault)
{
    // No file has been written, so the dialog gets whatever the reader returns for a missing file.
    Dialog d;
    d.dialog.load(d.readBack().settings);
    d.dialog.show();
    QLineEdit *lost = d.field("txtPanelLost");
    // Accepts either the text or the placeholder, so the check holds whichever way the dialog
    // shows the default.
    const QString shown = lost->text().isEmpty() ? lost->placeholderText() : lost->text();
    EXPECT_EQ(shown, QString::number(AlarmSettings::DefaultPanelLost));

    // Only V01 is set; the panel row is left untouched, yet the saved file is expected to hold a
    // panel with the default lost.
    d.box("chkOn1")->setChecked(true);
    d.field("txtHigh1")->setText(QStringLiteral("50"));
    d.field("txtLow1")->setText(QStringLiteral("10"));
    d.button("cmdSave")->click();
    ASSERT_EQ(d.saved.size(), 1u);
    const AlarmSettingsFile::Loaded after = d.readBack();
    ASSERT_TRUE(after.settings.panel.has_value());
    EXPECT_EQ(after.settings.panel->lost, AlarmSettings::DefaultPanelLost);
    EXPECT_EQ(d.saved[0], after.settings);
}

// Whatever the file held, the dialog hands it back unchanged until it is edited.
TEST(frmAlarmSettings, WhatIsLoadedComesBackUnchanged)
{
    // 86400 seconds and 1000000 cycles are the limits named in the problem messages, so values
    // exactly at them must load with no problem.
    AlarmSettings::Probe odd = probe(1e20, -7.125);
    odd.highHigh = 1e20;
    odd.lowLow = -8;
    odd.deadband = 0.1;
    odd.delay = 86400;
    odd.lost = 1000000;
    const struct
    {
        const char *name;
        AlarmSettings settings;
    } cases[] = {
        {"nothing watched", AlarmSettings{}},
        {"the panel alone",
         [] {
             AlarmSettings s;
             s.panel = AlarmSettings::Panel{3, 2.5, false};
             return s;
         }()},
        {"probes with the panel off",
         [&] {
             AlarmSettings s;
             s.probes[1] = probe(40, 20);
             s.probes[3] = odd;
             // A present panel with every value zero, as against no panel at all.
             s.panel = AlarmSettings::Panel{0, 0, false};
             return s;
         }()},
        {"a probe with nothing set",
         [] {
             AlarmSettings s;
             // A watched probe with no value set must come back as such, not be dropped.
             s.probes[2] = AlarmSettings::Probe{};
             s.panel = AlarmSettings::Panel{};
             return s;
         }()},
    };
    // A fresh dialog per case, loaded without being shown; settings() and problems() are read
    // straight back.
    for (const auto &c : cases) {
        Dialog d;
        d.dialog.load(c.settings);
        EXPECT_EQ(d.dialog.settings(), c.settings) << c.name;
        EXPECT_TRUE(d.dialog.problems().isEmpty()) << c.name;
    }
}

// Each value that cannot be used is marked and named under the table, Save
// (by click or by Enter) writes nothing until it is mended, and a probe that
// is not watched is not checked.
TEST(frmAlarmSettings, AValueThatCannotBeUsedIsNamedAndKeepsSaveBack)
{
    struct Edit
    {
        const char *field;
        const char *text;
    };
    // problems is the exact list in the order problems() gives it; marked names every field
    // expected to carry a tooltip and a style.
    const struct
    {
        std::vector<Edit> edits;
        QStringList problems;
        QStringList marked;
    } cases[] = {
        {{{"txtHigh1", "abc"}}, {"V01 high=abc is not a number"}, {"txtHigh1"}},
        {{{"txtHighHigh1", "inf"}}, {"V01 highhigh=inf is not a number"}, {"txtHighHigh1"}},
        // A comma is no decimal separator in this language.
        {{{"txtLow1", "5,5"}}, {"V01 low=5,5 is not a number"}, {"txtLow1"}},
        {{{"txtHigh1", "5"}, {"txtLow1", "10"}},
         {"V01 high=5 is not above low=10"},
         {"txtHigh1", "txtLow1"}},
        {{{"txtHigh1", "5"}, {"txtLow1", "5"}},
         {"V01 high=5 is not above low=5"},
         {"txtHigh1", "txtLow1"}},
        {{{"txtHigh1", "80"}, {"txtHighHigh1", "70"}},
         {"V01 highhigh=70 is below high=80"},
         {"txtHighHigh1"}},
        {{{"txtLow1", "5"}, {"txtLowLow1", "10"}},
         {"V01 lowlow=10 is above low=5"},
         {"txtLowLow1"}},
        {{{"txtDeadband1", "-1"}}, {"V01 deadband=-1 is negative"}, {"txtDeadband1"}},
        {{{"txtDelay1", "90000"}}, {"V01 delay=90000 is more than 86400 seconds"}, {"txtDelay1"}},
        {{{"txtLost1", "2.5"}}, {"V01 lost=2.5 is not a whole number of cycles"}, {"txtLost1"}},
        {{{"txtLost1", "5000000"}}, {"V01 lost=5000000 is more than 1000000 cycles"}, {"txtLost1"}},
        {{{"txtPanelLost", "x"}, {"txtPanelDelay", "-5"}},
         {"Panel lost=x is not a number", "Panel delay=-5 is negative"},
         {"txtPanelLost", "txtPanelDelay"}},
        {{{"txtHigh1", "x"}, {"txtLost1", "-1"}},
         {"V01 high=x is not a number", "V01 lost=-1 is negative"},
         {"txtHigh1", "txtLost1"}},
        // V02 is not watched.
        {{{"txtHigh2", "abc"}, {"txtDelay2", "-1"}}, {}, {}},
    };
    // A language whose decimal separator is a point.
    const LocaleScope pointOnly(QLocale::c());
    // Under the C locale a comma is rejected, which is why "5,5" is a problem here; equal high and
    // low also count as not above.
    for (const auto &c : cases) {
        Dialog d;
        AlarmSettings watched;
        // Only V01 is watched, with nothing set, so each case's edits are the only values checked;
        // V02's edits fall on an unwatched row.
        watched.probes[0] = AlarmSettings::Probe{};
        d.dialog.load(watched);
        d.dialog.show();
        for (const Edit &e : c.edits)
            d.field(e.field)->setText(QLatin1String(e.text));
        // The first edit names the case in any failure message.
        const QString what = QLatin1String(c.edits.front().field) + QLatin1Char('=') +
                             QLatin1String(c.edits.front().text);
        SCOPED_TRACE(qPrintable(what));

        EXPECT_EQ(d.dialog.problems(), c.problems);
        const QLabel *line = d.label("lblProblems");
        // The line under the table shows only while there is something to name.
        EXPECT_EQ(line->isVisible(), !c.problems.isEmpty());
        for (const QString &problem : c.problems)
            EXPECT_TRUE(line->text().contains(problem)) << qPrintable(line->text());
        // Every line edit is checked, so fields that are not in error must carry no tooltip and no
        // style.
        for (const QLineEdit *edit : d.dialog.findChildren<QLineEdit *>()) {
            // A marked field says what is wrong with it.
            const bool marked = c.marked.contains(edit->objectName());
            EXPECT_EQ(!edit->toolTip().isEmpty(), marked) << qPrintable(edit->objectName());
            EXPECT_EQ(!edit->styleSheet().isEmpty(), marked) << qPrintable(edit->objectName());
        }
        // Save is enabled exactly when problems() is empty.
        EXPECT_EQ(d.button("cmdSave")->isEnabled(), c.problems.isEmpty());
        // A case with no problem has nothing to keep back or mend.
        if (c.problems.isEmpty())
            continue;

        // Both Enter in the bad field and a click on Save must leave the dialog open, emit nothing
        // and leave the folder empty.
        QTest::keyClick(d.field(c.edits.front().field), Qt::Key_Return);
        d.button("cmdSave")->click();
        EXPECT_TRUE(d.dialog.isVisible());
        EXPECT_TRUE(d.saved.empty());
        EXPECT_TRUE(d.folder.entries().isEmpty()) << qPrintable(d.folder.entries().join(u' '));

        // Mended, it saves.
        for (const Edit &e : c.edits)
            d.field(e.field)->clear();
        // Clearing every edited field leaves a watched probe with nothing set, which loads with no
        // problem, so the marks and the line go away.
        EXPECT_TRUE(d.dialog.problems().isEmpty());
        EXPECT_FALSE(line->isVisible());
        EXPECT_TRUE(d.field(c.edits.front().field)->toolTip().isEmpty());
        ASSERT_TRUE(d.button("cmdSave")->isEnabled());
        d.button("cmdSave")->click();
        EXPECT_EQ(d.saved.size(), 1u);
        EXPECT_TRUE(QFileInfo::exists(d.path()));
    }
}

TEST(frmAlarmSettings, NumbersAreTypedWithAPointOrTheLanguagesComma)
{
    // German uses a comma as decimal separator and a point for grouping.
    const LocaleScope german(QLocale(QLocale::German, QLocale::Germany));
    Dialog d;
    AlarmSettings watched;
    watched.probes[0] = probe(80.25, std::nullopt);
    d.dialog.load(watched);
    // Shown as the file holds it, and taken back so.
    EXPECT_EQ(d.field("txtHigh1")->text(), QStringLiteral("80.25"));
    // "-2,5" reads as -2.5 by the language's comma, "0.5" by the point, and "1,25" gives a delay
    // of 1.25; "1.000,5" mixes grouping and decimal and is rejected.
    d.field("txtLow1")->setText(QStringLiteral("-2,5"));
    d.field("txtDeadband1")->setText(QStringLiteral("0.5"));
    d.field("txtDelay1")->setText(QStringLiteral("1,25"));
    d.field("txtLowLow1")->setText(QStringLiteral("1.000,5"));
    EXPECT_EQ(d.dialog.problems(),
              QStringList{QStringLiteral("V01 lowlow=1.000,5 is not a number")});
    d.field("txtLowLow1")->setText(QStringLiteral("-10"));
    EXPECT_TRUE(d.dialog.problems().isEmpty());
    const AlarmSettings::Probe shown = d.dialog.settings().probes[0].value();
    EXPECT_EQ(shown.high, 80.25);
    EXPECT_EQ(shown.low, -2.5);
    EXPECT_EQ(shown.lowLow, -10);
    EXPECT_EQ(shown.deadband, 0.5);
    EXPECT_EQ(shown.delay, 1.25);
    d.button("cmdSave")->click();
    // The file is written with a point even under German.
    EXPECT_TRUE(d.folder.read(Name).contains("low=-2.5\n")) << d.folder.read(Name).constData();
}

TEST(frmAlarmSettings, EscAndCancelLeaveTheFileAsItWas)
{
    const struct
    {
        const char *name;
        // A std::function holds both lambdas, which have different types.
        std::function<void(Dialog &)> leave;
    } ways[] = {
        {"Esc", [](Dialog &d) { QTest::keyClick(d.field("txtHigh1"), Qt::Key_Escape); }},
        {"Cancel", [](Dialog &d) { d.button("cmdCancel")->click(); }},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.name);
        Dialog d;
        d.folder.write(Name, EveryKey);
        d.dialog.load(d.readBack().settings);
        d.dialog.show();
        // Edits are made first, so any write would change the bytes compared below.
        d.field("txtHigh1")->setText(QStringLiteral("99"));
        d.box("chkOn4")->setChecked(true);
        way.leave(d);
        EXPECT_FALSE(d.dialog.isVisible());
        EXPECT_EQ(d.dialog.result(), QDialog::Rejected);
        EXPECT_TRUE(d.saved.empty());
        // The file is compared byte for byte, not just as equal settings.
        EXPECT_EQ(d.folder.read(Name), EveryKey);
    }
}

TEST(frmAlarmSettings, AFileThatCannotBeWrittenIsNamedAndTheDialogStaysOpen)
{
    Dialog d;
    // A folder where the file should be.
    ASSERT_TRUE(QDir().mkdir(d.path()));
    d.box("chkOn1")->setChecked(true);
    d.field("txtHigh1")->setText(QStringLiteral("80"));
    d.dialog.show();
    d.button("cmdSave")->click();
    EXPECT_TRUE(d.dialog.isVisible());
    EXPECT_TRUE(d.saved.empty());
    const QLabel *failure = d.label("lblSaveFailure");
    EXPECT_TRUE(failure->isVisible());
    // The failure line starts with "Not saved: " and the file name.
    EXPECT_TRUE(failure->text().startsWith(QStringLiteral("Not saved: ") + Name))
        << qPrintable(failure->text());

    // The way cleared, Save writes it.
    ASSERT_TRUE(QDir().rmdir(d.path()));
    // The same dialog, still holding its values, saves once the path is free.
    d.button("cmdSave")->click();
    EXPECT_FALSE(d.dialog.isVisible());
    ASSERT_EQ(d.saved.size(), 1u);
    EXPECT_EQ(d.readBack().settings, d.saved[0]);
}

// From the first field, Tab goes through every field row by row; what is
// typed lands there, and Enter on Save writes it.
TEST(frmAlarmSettings, IsWorkedWithTheKeysAlone)
{
    // The point is the decimal separator, so "80.5" typed below reads as a number.
    const LocaleScope pointOnly(QLocale::c());
    Dialog d;
    d.dialog.load(AlarmSettings{});
    d.dialog.show();
    // The window must be active for focus and key events to reach it.
    QApplication::setActiveWindow(&d.dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d.dialog));
    const auto focus = [] { return QApplication::focusWidget(); };
    // Gives "none" when no widget has focus, so a failed comparison reads clearly.
    const auto focusName = [&] { return focus() ? focus()->objectName() : QStringLiteral("none"); };
    EXPECT_EQ(focusName(), QStringLiteral("chkOn1"));

    // Space ticks a probe and Tab goes on into its row; typed text replaces
    // what a field shows.
    const struct
    {
        const char *field;
        // Tab order puts HighHigh before High and the panel's delay before lost; after chkOn2 and
        // chkOn4 focus jumps to the next row, since an unwatched row's fields are disabled and Tab
        // skips disabled widgets.
        const char *keys; // "" for a box left as it is, " " to tick it
    } walk[] = {
        {"chkOn1", " "},        {"txtHighHigh1", "90"}, {"txtHigh1", "80.5"},  {"txtLow1", "5"},
        {"txtLowLow1", ""},     {"txtDeadband1", "1"},  {"txtDelay1", "30"},   {"txtLost1", "3"},
        {"chkLatch1", " "},     {"chkOn2", ""},         {"chkOn3", " "},       {"txtHighHigh3", ""},
        {"txtHigh3", "40"},     {"txtLow3", ""},        {"txtLowLow3", ""},    {"txtDeadband3", ""},
        {"txtDelay3", ""},      {"txtLost3", ""},       {"chkLatch3", ""},     {"chkOn4", ""},
        {"txtPanelDelay", "2"}, {"txtPanelLost", "4"},  {"chkPanelLatch", ""}, {"cmdSave", ""},
    };
    // Each step first asserts where focus is, then types, then tabs on; no Tab is sent at Save, so
    // focus stays there for Enter.
    for (const auto &step : walk) {
        ASSERT_EQ(focusName(), QLatin1String(step.field));
        QTest::keyClicks(focus(), QLatin1String(step.keys));
        if (QLatin1String(step.field) != QLatin1String("cmdSave"))
            QTest::keyClick(focus(), Qt::Key_Tab);
    }
    EXPECT_TRUE(d.dialog.problems().isEmpty()) << qPrintable(d.dialog.problems().join(u'\n'));
    // Enter on the focused Save button saves and closes the dialog.
    QTest::keyClick(focus(), Qt::Key_Return);

    EXPECT_FALSE(d.dialog.isVisible());
    // V01's lowlow was left empty so stays unset; V03 got only high 40; V02 and V04 were never
    // ticked and stay absent.
    AlarmSettings::Probe v01 = probe(80.5, 5);
    v01.highHigh = 90;
    v01.deadband = 1;
    v01.delay = 30;
    v01.lost = 3;
    v01.latch = true;
    AlarmSettings expected;
    expected.probes[0] = v01;
    expected.probes[2] = probe(40, std::nullopt);
    // Lost 4, delay 2, latch not ticked, matching the fields typed in the walk.
    expected.panel = AlarmSettings::Panel{4, 2, false};
    EXPECT_EQ(d.readBack().settings, expected);
    ASSERT_EQ(d.saved.size(), 1u);
    EXPECT_EQ(d.saved[0], expected);
}

} // namespace
