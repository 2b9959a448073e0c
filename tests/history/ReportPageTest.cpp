#include "history/ui/ReportPage.h"
#include "history/ExportFiles.h"
#include "history/ReportSetup.h"
#include "history/ReportText.h"
#include "history/ScheduledReport.h"
#include "history/ui/frmReport.h"
#include "print/PdfFile.h"
#include "support/TempProgramFolder.h"

#include <QApplication>
#include <QDateEdit>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QDateTime at(int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(2026, 11, day), QTime(hour, minute, second));
}

// November 2026 as a report holds it: a cold room that went warm once, a
// probe without limits, one that never read, many gaps (they run onto a
// second page) and the alarms of two days.
PeriodReport::Result november()
{
    PeriodReport::Result report;
    report.start = QDateTime(QDate(2026, 11, 1), QTime(0, 0));
    report.end = QDateTime(QDate(2026, 12, 1), QTime(0, 0));
    report.days = 29;
    report.missingDays = {QDate(2026, 11, 7)};
    PeriodReport::Probe &cold = report.probes[0];
    cold.readings = 43000;
    cold.minimum = PeriodReport::Extreme{2.5f, at(3, 4, 10)};
    cold.maximum = PeriodReport::Extreme{9.5f, at(12, 14, 5)};
    cold.mean = 4.3749;
    cold.upper = 8;
    cold.lower = 2;
    cold.secondsAbove = 2 * 3600 + 10 * 60;
    cold.secondsBelow = 0;
    PeriodReport::Probe &hall = report.probes[1];
    hall.readings = 43000;
    hall.minimum = PeriodReport::Extreme{18.25f, at(1, 6, 0)};
    hall.maximum = PeriodReport::Extreme{23.5f, at(20, 15, 30)};
    hall.mean = 21;
    report.readings = 43000;
    report.expected = 43200;
    report.shortestStep = 60;
    report.longestStep = 60;
    for (int i = 0; i < 250; ++i)
        report.gaps.push_back({at(1 + i % 28, 10, i % 60), 181 + i});
    report.alarms = {
        {QDate(2026, 11, 12), {QStringLiteral("14:05 V01 High 9.5 > 8, cleared 16:15")}},
        {QDate(2026, 11, 20), {QStringLiteral("09:00 Panel lost, cleared 09:03")}}};
    return report;
}

ReportSetup setupOf()
{
    ReportSetup setup;
    setup.request.periodSeconds = 60;
    setup.printed = QDateTime(QDate(2026, 12, 1), QTime(6, 30));
    setup.unit = QStringLiteral("°C");
    setup.labels = {QStringLiteral("Cold room:"), QStringLiteral("Hall:"), QString(),
                    QStringLiteral("Spare")};
    return setup;
}

} // namespace

TEST(ReportText, WordsTheNumbersExactly)
{
    const struct
    {
        qint64 seconds;
        const char *text;
    } durations[] = {{0, "0 s"},
                     {45, "45 s"},
                     {60, "1 min"},
                     {5400, "1 h 30 min"},
                     {3661, "1 h 1 min 1 s"},
                     {186605, "2 d 3 h 50 min 5 s"}};
    for (const auto &d : durations)
        EXPECT_EQ(ReportText::duration(d.seconds), QString::fromUtf8(d.text)) << d.seconds;

    PeriodReport::Result result;
    result.readings = 9999;
    result.expected = 10000;
    // One reading short never shows as complete.
    EXPECT_EQ(ReportText::completeness(result),
              QStringLiteral("9999 readings of 10000 expected (99.99 %)"));
    // More readings than steps (the sampling time changed within a day):
    // complete, not more.
    result.readings = 10200;
    EXPECT_EQ(ReportText::completeness(result),
              QStringLiteral("10200 readings of 10000 expected (100.00 %)"));
    result.readings = 120;
    result.expected = 0;
    EXPECT_EQ(ReportText::completeness(result), QStringLiteral("120 readings"));

    // The step the days were logged at, and the gaps measured by it.
    const struct
    {
        qint64 shortest, longest;
        const char *step, *heading;
    } steps[] = {
        {60, 60, "1 min", "Gaps longer than 3 sampling periods (3 min): 0"},
        {68, 68, "1 min 8 s", "Gaps longer than 3 sampling periods (3 min 24 s): 0"},
        {10, 300, "10 s to 5 min", "Gaps longer than 3 sampling periods (30 s to 15 min): 0"}};
    for (const auto &c : steps) {
        result.shortestStep = c.shortest;
        result.longestStep = c.longest;
        EXPECT_EQ(ReportText::step(result), QString::fromUtf8(c.step));
        EXPECT_EQ(ReportText::gapHeading(result), QString::fromUtf8(c.heading));
    }

    // Missing days kept whole: runs of three or more as their first and last.
    const QDate oct(2026, 10, 1);
    const struct
    {
        QList<QDate> days;
        const char *text;
    } lists[] = {
        {{oct}, "01.10.2026"},
        {{oct, oct.addDays(1)}, "01.10.2026, 02.10.2026"},
        {{oct, oct.addDays(1), oct.addDays(2), oct.addDays(5)},
         "01.10.2026–03.10.2026, 06.10.2026"},
        // Across the end of a month.
        {{QDate(2026, 10, 30), QDate(2026, 10, 31), QDate(2026, 11, 1)}, "30.10.2026–01.11.2026"},
    };
    for (const auto &l : lists)
        EXPECT_EQ(ReportText::dayList(l.days), QString::fromUtf8(l.text)) << l.text;

    const ReportText::ProbeRow row = ReportText::probeRow(
        0, november().probes[0], QStringLiteral(" Cold room: "), QStringLiteral("°C"));
    EXPECT_EQ(row.probe, QStringLiteral("V01 Cold room"));
    EXPECT_EQ(row.minimum, QStringLiteral("2.5 °C"));
    EXPECT_EQ(row.minimumAt, QStringLiteral("03.11.2026 04:10"));
    EXPECT_EQ(row.mean, QStringLiteral("4.37 °C"));
    EXPECT_EQ(row.above, QStringLiteral("> 8 °C: 2 h 10 min"));
    EXPECT_EQ(row.below, QStringLiteral("< 2 °C: 0 s"));
    const ReportText::ProbeRow silent = ReportText::probeRow(2, {}, QString(), QString());
    EXPECT_EQ(silent.probe, QStringLiteral("V03"));
    EXPECT_EQ(silent.readings, QStringLiteral("0"));
    EXPECT_TRUE(silent.minimum.isEmpty() && silent.mean.isEmpty() && silent.above.isEmpty());
}

// The report goes out once per period, with the first daily print after it,
// and a missed one is made up; setting it up prints nothing at once.
TEST(ScheduledReport, IsDueOnceAfterEachPeriod)
{
    using ScheduledReport::Period;
    const QDate monday(2026, 12, 7);
    const struct
    {
        Period period;
        QDate today;
        std::optional<QDate> last;
        std::optional<std::pair<QDate, QDate>> due;
    } cases[] = {
        {Period::None, monday, std::nullopt, std::nullopt},
        {Period::Week, monday, std::nullopt, {{QDate(2026, 11, 30), QDate(2026, 12, 6)}}},
        {Period::Week, monday.addDays(1), std::nullopt, std::nullopt},
        {Period::Week, monday.addDays(1), QDate(2026, 12, 6), std::nullopt},
        // Off from Friday to Wednesday: last week's report comes on Wednesday.
        {Period::Week,
         monday.addDays(2),
         QDate(2026, 11, 29),
         {{QDate(2026, 11, 30), QDate(2026, 12, 6)}}},
        {Period::Month,
         QDate(2026, 12, 1),
         std::nullopt,
         {{QDate(2026, 11, 1), QDate(2026, 11, 30)}}},
        {Period::Month, QDate(2026, 12, 14), QDate(2026, 11, 30), std::nullopt},
        {Period::Month,
         QDate(2027, 1, 1),
         QDate(2026, 11, 30),
         {{QDate(2026, 12, 1), QDate(2026, 12, 31)}}},
        {Period::Month, QDate(2024, 3, 1), std::nullopt, {{QDate(2024, 2, 1), QDate(2024, 2, 29)}}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ScheduledReport::due(c.period, c.today, c.last), c.due)
            << int(c.period) << " " << c.today.toString(Qt::ISODate).toStdString();
}

TEST(ScheduledReport, SettingAndMarkFiles)
{
    QTemporaryDir dir;
    const QString settings = dir.filePath(QStringLiteral("quenovarsReport.ini"));
    EXPECT_EQ(ScheduledReport::load(settings).period, ScheduledReport::Period::None);
    const struct
    {
        const char *file;
        ScheduledReport::Period period;
        bool problem;
    } files[] = {{"[Report]\nperiod=week\n", ScheduledReport::Period::Week, false},
                 {"[Report]\r\nperiod = Month \r\n", ScheduledReport::Period::Month, false},
                 {"[Report]\nperiod=none\n", ScheduledReport::Period::None, false},
                 {"[Report]\nperiod=daily\n", ScheduledReport::Period::None, true}};
    for (const auto &f : files) {
        QFile file(settings);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(f.file);
        file.close();
        const ScheduledReport::Loaded loaded = ScheduledReport::load(settings);
        EXPECT_EQ(loaded.period, f.period) << f.file;
        EXPECT_EQ(!loaded.problem.isEmpty(), f.problem) << f.file;
    }

    const QString mark = dir.filePath(QStringLiteral("quenovarsReportDone.ini"));
    EXPECT_FALSE(ScheduledReport::loadMark(mark));
    ASSERT_TRUE(ScheduledReport::saveMark(mark, QDate(2026, 11, 30)).ok);
    EXPECT_EQ(ScheduledReport::loadMark(mark), QDate(2026, 11, 30));
    EXPECT_FALSE(ScheduledReport::saveMark(dir.filePath(QStringLiteral("no/such/folder/m.ini")),
                                           QDate(2026, 11, 30))
                     .ok);
}

// The PDF holds every number of the report; the gap list runs onto a second
// page rather than being cut.
TEST(ReportPage, PdfHoldsTheWholeReport)
{
    if (!PdfFile::toolsPresent())
        GTEST_SKIP() << "poppler's pdftotext is not installed";
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("november.pdf"));
    const PeriodReport::Result report = november();
    ASSERT_TRUE(ReportPage::savePdf(file, report, setupOf()).ok);
    EXPECT_EQ(PdfFile::landscape(file), true);
    // Compared as the words run, whatever the columns' spacing; the font's
    // "fi" ligature read back as the two letters.
    const QString text =
        PdfFile::text(file)
            .replace(QChar(0xFB01), QStringLiteral("fi"))
            .replace(QRegularExpression(QStringLiteral("[ \\t]+")), QStringLiteral(" "));
    const QStringList pages = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    EXPECT_GE(pages.size(), 2);
    for (const char *expected : {"Quenovar report 01.11.2026 – 30.11.2026",
                                 "Printed: 01.12.2026 06:30",
                                 "a reading every 1 min",
                                 "V01 Cold room",
                                 "2.5 °C",
                                 "03.11.2026 04:10",
                                 "9.5 °C",
                                 "12.11.2026 14:05",
                                 "4.37 °C",
                                 "> 8 °C: 2 h 10 min",
                                 "V02 Hall",
                                 "18.25 °C",
                                 "V03",
                                 "V04 Spare",
                                 "43000 readings of 43200 expected (99.53 %)",
                                 "No day file: 07.11.2026",
                                 "Gaps longer than 3 sampling periods (3 min): 250",
                                 "01.11.2026 10:00:00   3 min 1 s",
                                 "14:05 V01 High 9.5 > 8, cleared 16:15",
                                 "09:00 Panel lost, cleared 09:03"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected).simplified())) << expected;
    // The last gap and the alarms, on the next page.
    EXPECT_TRUE(pages.last().contains(QStringLiteral("7 min 10 s"))) << pages.last().toStdString();
    EXPECT_TRUE(pages.last().contains(QStringLiteral("Alarms:")));

    // Nothing is written where the file cannot go, and the failure says so.
    const Outcome failed =
        ReportPage::savePdf(dir.filePath(QStringLiteral("no/such/r.pdf")), report, setupOf());
    EXPECT_FALSE(failed.ok);
    EXPECT_TRUE(failed.reason.startsWith(QStringLiteral("cannot write")))
        << failed.reason.toStdString();
}

// The panel's name heads the page; every missing day is on it, however
// many, and days dated after today are named.
TEST(ReportPage, NamesThePanelAndEveryMissingDay)
{
    if (!PdfFile::toolsPresent())
        GTEST_SKIP() << "poppler's pdftotext is not installed";
    PeriodReport::Result report = november();
    // 27 days without a file: all of November but the 7th, the 9th and the 30th.
    report.missingDays.clear();
    for (int day = 1; day <= 29; ++day)
        if (day != 7 && day != 9)
            report.missingDays.append(QDate(2026, 11, day));
    ASSERT_EQ(report.missingDays.size(), 27);
    report.futureDays = {QDate(2026, 12, 20)};
    report.dayNotes = {QStringLiteral("skipped 1 damaged line in /data/quenovarsLog/261107.txt "
                                      "(line 37); the rest of the day is read.")};
    ReportSetup setup = setupOf();
    setup.panel = QStringLiteral("Cold store 3:");

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("november.pdf"));
    ASSERT_TRUE(ReportPage::savePdf(file, report, setup).ok);
    // The font's "fi" ligature read back as the two letters.
    const QString text =
        PdfFile::text(file).replace(QChar(0xFB01), QStringLiteral("fi")).simplified();
    EXPECT_TRUE(text.contains(QStringLiteral("Panel: Cold store 3."))) << text.toStdString();
    EXPECT_TRUE(text.contains(
        QStringLiteral("No day file: 01.11.2026–06.11.2026, 08.11.2026, 10.11.2026–29.11.2026")))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QChar(0x2026))) << "a list cut short";
    EXPECT_TRUE(text.contains(QStringLiteral("20.12.2026"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Skipped 1 damaged line in")) &&
                text.contains(QStringLiteral("261107.txt (line 37)")))
        << text.toStdString();

    // Every other day of two months: no run to shorten, the list wraps.
    // (No gaps or alarms, whose dates would be found instead.)
    report.gaps.clear();
    report.alarms.clear();
    report.missingDays.clear();
    for (QDate day(2026, 10, 1); day < QDate(2026, 12, 1); day = day.addDays(2))
        report.missingDays.append(day);
    ASSERT_TRUE(ReportPage::savePdf(file, report, setup).ok);
    const QString wrapped = PdfFile::text(file).simplified();
    for (const QDate &day : report.missingDays)
        EXPECT_TRUE(wrapped.contains(day.toString(QStringLiteral("dd.MM.yyyy"))))
            << day.toString(Qt::ISODate).toStdString();
}

// The report's settings name the panel as "Settings" / "Panel1" keeps it.
TEST(ReportSetup, TakesThePanelsLabelFromItsSettings)
{
    TempProgramFolder folder;
    const QDate day(2026, 11, 2);
    EXPECT_TRUE(ReportSetup::load(folder.paths(), day, day, QDateTime()).panel.isEmpty());
    folder.write(QStringLiteral("quenovarsPanel1.ini"),
                 "\"3\",\"9600\",\"01\",\"Cold store 3:\"\r\n");
    EXPECT_EQ(ReportSetup::load(folder.paths(), day, day, QDateTime()).panel,
              QStringLiteral("Cold store 3:"));
}

// The window makes the report on a thread of its own and lets it be printed
// or saved only once it is there; a newer choice of days wins over an older
// one still being made.
TEST(frmReport, MakesTheReportOfTheDaysChosen)
{
    ExportFiles files;
    files.writeDay(QDate(2026, 12, 7), 60);
    files.writeDay(QDate(2026, 12, 8), 60);
    const auto setupFor = [&files](const QDate &from, const QDate &to) {
        ReportSetup setup;
        setup.request.logFolder = files.logFolder();
        setup.request.from = from;
        setup.request.to = to;
        setup.request.periodSeconds = 60;
        return setup;
    };
    // Monday 14 December: the last whole week is the 7th to the 13th.
    frmReport window(setupFor, QDate(2026, 12, 14));
    EXPECT_EQ(window.from(), QDate(2026, 12, 7));
    EXPECT_EQ(window.to(), QDate(2026, 12, 13));
    auto *print = window.findChild<QPushButton *>(QStringLiteral("cmdPrint"));
    ASSERT_TRUE(print);
    QSignalSpy ready(&window, &frmReport::reportReady);
    // Asked again before the first is made: only the newest counts.
    window.setRange(QDate(2026, 12, 7), QDate(2026, 12, 8));
    EXPECT_FALSE(print->isEnabled());
    EXPECT_TRUE(window.statusText().startsWith(QStringLiteral("Making the report")));
    while (!window.report() && ready.wait(10000)) {
    }
    ASSERT_TRUE(window.report());
    EXPECT_EQ(window.report()->start.date(), QDate(2026, 12, 7));
    EXPECT_EQ(window.report()->readings, 2 * 1440);
    EXPECT_EQ(window.report()->expected, 2 * 1440);
    EXPECT_TRUE(print->isEnabled());
    EXPECT_EQ(window.statusText(),
              QStringLiteral("07.12.2026 – 08.12.2026: 2880 readings of 2880 expected (100.00 %), "
                             "0 gaps, no alarms"));
    QSignalSpy printed(&window, &frmReport::printAsked);
    print->click();
    ASSERT_EQ(printed.size(), 1);

    // Days without a file say so and offer nothing to print.
    window.setRange(QDate(2026, 11, 1), QDate(2026, 11, 30));
    while (window.statusText().startsWith(QStringLiteral("Making")) && ready.wait(10000)) {
    }
    EXPECT_FALSE(window.report());
    EXPECT_FALSE(print->isEnabled());
    EXPECT_TRUE(window.statusText().contains(QStringLiteral("no day file")))
        << window.statusText().toStdString();
}

// A whole date typed after Alt+F (or Alt+T) sets its day, month and year,
// with any of the usual separators; a part typed alone still sets that part.
TEST(frmReport, AWholeDateTypedIntoAFieldSetsAllOfIt)
{
    ExportFiles files;
    const auto setupFor = [&files](const QDate &from, const QDate &to) {
        ReportSetup setup;
        setup.request.logFolder = files.logFolder();
        setup.request.from = from;
        setup.request.to = to;
        return setup;
    };
    frmReport window(setupFor, QDate(2026, 12, 14));
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const struct
    {
        Qt::Key shortcut;
        const char *typed;
        QDate from, to;
    } cases[] = {
        {Qt::Key_F, "24.10.2026", QDate(2026, 10, 24), QDate(2026, 12, 13)},
        {Qt::Key_T, "5/11/2026", QDate(2026, 10, 24), QDate(2026, 11, 5)},
        {Qt::Key_F, "1-9-2025", QDate(2025, 9, 1), QDate(2026, 11, 5)},
    };
    for (const auto &c : cases) {
        QTest::keyClick(&window, c.shortcut, Qt::AltModifier);
        auto *field = qobject_cast<QDateEdit *>(QApplication::focusWidget());
        ASSERT_TRUE(field) << c.typed;
        QTest::keyClicks(field, QString::fromLatin1(c.typed));
        EXPECT_EQ(window.from(), c.from) << c.typed;
        EXPECT_EQ(window.to(), c.to) << c.typed;
    }
    // The day alone, typed into the day the field starts at.
    QTest::keyClick(&window, Qt::Key_T, Qt::AltModifier);
    QTest::keyClick(&window, Qt::Key_F, Qt::AltModifier);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("07"));
    EXPECT_EQ(window.from(), QDate(2025, 9, 7));
}
