#include "graph/ui/Graf1.h"
#include "graph/ui/GrafChart.h"
#include "log/DailyLog.h"
#include "support/GrafTables.h"
#include "support/QtPrinters.h"
#include "support/TestContext.h"
#include "ui/Twips.h"

#include <QCategoryAxis>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineSeries>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QValueAxis>
#include <QWheelEvent>
#include <cmath>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <tuple>

namespace {

QString fixture(const char *name)
{
    return QDir(QStringLiteral(QN_GRAPH_FIXTURES)).filePath(QLatin1String(name));
}

QList<qreal> ys(const QLineSeries *series)
{
    QList<qreal> out;
    for (const QPointF &p : series->points())
        out << p.y();
    return out;
}

QList<qreal> xs(const QLineSeries *series)
{
    QList<qreal> out;
    for (const QPointF &p : series->points())
        out << p.x();
    return out;
}

class Graf1Test : public ::testing::Test
{
protected:
    // A day file of n records "hh:mm" one minute apart from 08:00, values r.
    QString writeDay(int n)
    {
        DailyLog log(m_test.folder.paths());
        QString path;
        for (int r = 0; r < n; ++r)
            path = log.WriteLog({float(r), float(r), float(r), float(r)},
                                QDateTime(QDate(2024, 12, 3), QTime(8, 0)).addSecs(60 * r))
                       .filePath;
        return path;
    }

    // "View saved", and the wait for its background read to end.
    void viewSaved()
    {
        m_graf.viewSaved();
        ASSERT_TRUE(QTest::qWaitFor([this] { return !m_graf.isLoadingSaved(); }, 10000));
    }

    TestContext m_test;
    Graf1 m_graf{m_test.context};
    QSignalSpy m_tables{&m_graf, &Graf1::printTableChanged};
    QSignalSpy m_files{&m_graf, &Graf1::printFileChanged};
};

TEST_F(Graf1Test, TwoReadingsOfANewDayAreBothCharted)
{
    DailyLog log(m_test.folder.paths());
    const QDateTime at(QDate(2024, 12, 3), QTime(0, 5));
    for (const auto &[temp, when] :
         {std::pair{std::array<float, 4>{21.5f, 22, 23, 24}, at},
          std::pair{std::array<float, 4>{21.75f, 22, 23, 25}, at.addSecs(300)}}) {
        const DailyLog::Result written = log.WriteLog(temp, when);
        m_graf.setLogFolder(written.folder);
        m_graf.setCurrentFile(written.filePath);
        m_graf.refreshCurrentFile();
    }

    const GrafChart &chart = m_graf.chtGraf1();
    EXPECT_EQ(m_graf.dayCaption(), QStringLiteral("03.12.2024  241203.txt"));
    EXPECT_EQ(m_graf.LoadedRecords(), 3);
    EXPECT_EQ(chart.recordCount(), 3);
    EXPECT_EQ(ys(chart.lineSeries(0)), QList<qreal>({21.5, 21.75}));
    EXPECT_EQ(ys(chart.lineSeries(3)), QList<qreal>({24, 25}));
    // Placed at their times, five minutes apart, and the axis spans them.
    EXPECT_EQ(xs(chart.lineSeries(0)), QList<qreal>({5, 10}));
    EXPECT_EQ(chart.timeAxis()->min(), 5);
    EXPECT_EQ(chart.timeAxis()->max(), 10);
    const QStringList labels = chart.timeAxis()->categoriesLabels();
    ASSERT_FALSE(labels.isEmpty());
    EXPECT_EQ(labels.front(), QStringLiteral("00:05"));
    EXPECT_EQ(labels.back(), QStringLiteral("00:10"));
    EXPECT_LE(chart.valueAxis()->min(), 21.5);
    EXPECT_GE(chart.valueAxis()->max(), 25);
    EXPECT_TRUE(m_graf.message().isEmpty());

    // Each refresh hands the print page the very table of the screen chart.
    ASSERT_EQ(m_tables.size(), 2);
    EXPECT_EQ(m_tables.last().at(0).value<GrafData>(), m_graf.table());
    EXPECT_EQ(m_tables.last().at(1).toInt(), 3);
    ASSERT_EQ(m_files.size(), 2);
    EXPECT_EQ(m_files.last().at(0).toString(),
              m_test.folder.file(QStringLiteral("quenovarsLog/241203.txt")));
}

TEST_F(Graf1Test, ViewSavedStartsInTheLogFolderAndCancelChangesNothing)
{
    QStringList asked;
    QString answer;
    m_graf.setFileChooser([&](const QString &start) {
        asked << start;
        return answer;
    });

    // Before the first record there is no log folder yet.
    viewSaved();
    EXPECT_EQ(asked, QStringList({QString()}));
    EXPECT_EQ(m_tables.size(), 0);
    EXPECT_TRUE(m_graf.currentFile().isEmpty());

    m_graf.setLogFolder(QStringLiteral("/logs/"));
    answer = fixture("three-lines.txt");
    viewSaved();
    EXPECT_EQ(asked.last(), QStringLiteral("/logs/"));
    EXPECT_EQ(m_graf.currentFile(), answer);
    EXPECT_EQ(m_graf.LoadedRecords(), 4);
    EXPECT_EQ(ys(m_graf.chtGraf1().lineSeries(0)), QList<qreal>({23.5, 23.75, 24}));
    ASSERT_EQ(m_files.size(), 1);
    EXPECT_EQ(m_files.last().at(0).toString(), answer);
    EXPECT_EQ(m_graf.dayCaption(),
              QStringLiteral("Saved day: three-lines.txt; readings go on into today's file"));

    answer.clear();
    viewSaved();
    EXPECT_EQ(m_graf.currentFile(), fixture("three-lines.txt"));
    EXPECT_EQ(m_tables.size(), 1);
}

// A saved day stays while the readings go on into today's file, until the
// operator goes back to today; today's own file opened is today.
TEST_F(Graf1Test, ASavedDayStaysUntilTheOperatorGoesBackToToday)
{
    m_graf.resize(1200, 600);
    m_graf.show();
    const QString today = writeDay(5);
    m_graf.followLog(QFileInfo(today).path(), today);
    ASSERT_EQ(m_graf.currentFile(), today);
    auto *back = m_graf.findChild<QPushButton *>(QStringLiteral("cmdToday"));
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->isVisible());

    const QString saved = fixture("three-lines.txt");
    m_graf.setFileChooser([&](const QString &) { return saved; });
    viewSaved();
    EXPECT_TRUE(m_graf.showsSavedDay());
    EXPECT_TRUE(back->isVisible());
    const QString caption = m_graf.dayCaption();
    EXPECT_TRUE(caption.startsWith(QStringLiteral("Saved day: three-lines.txt")))
        << qPrintable(caption);

    // Readings come: the saved day stays, on screen and for the print page.
    const int printed = int(m_tables.size());
    const QString written = writeDay(8);
    ASSERT_EQ(written, today);
    m_graf.followLog(QFileInfo(today).path(), today);
    EXPECT_EQ(m_graf.currentFile(), saved);
    EXPECT_EQ(m_graf.LoadedRecords(), 4);
    EXPECT_EQ(m_graf.dayCaption(), caption);
    EXPECT_EQ(m_tables.size(), printed);

    // Back to today: the day with every reading written meanwhile.
    back->click();
    EXPECT_FALSE(m_graf.showsSavedDay());
    EXPECT_FALSE(back->isVisible());
    EXPECT_EQ(m_graf.currentFile(), today);
    EXPECT_EQ(m_graf.table().recordCount(), 5 + 8);
    EXPECT_EQ(m_graf.dayCaption(), QStringLiteral("03.12.2024  241203.txt"));
    m_graf.followLog(QFileInfo(today).path(), writeDay(1));
    EXPECT_EQ(m_graf.table().recordCount(), 5 + 8 + 1);

    // Today's own file chosen through "View saved" goes on with the readings.
    m_graf.setFileChooser([&](const QString &) { return today; });
    viewSaved();
    EXPECT_FALSE(m_graf.showsSavedDay());
    EXPECT_FALSE(back->isVisible());
    m_graf.followLog(QFileInfo(today).path(), writeDay(1));
    EXPECT_EQ(m_graf.table().recordCount(), 5 + 8 + 1 + 1);
}

// "View saved" reads in the background: while the chosen file is still
// coming (here a pipe whose writer waits), the day's refreshes go on; a
// cancelled read changes nothing, whatever it read.
TEST_F(Graf1Test, ViewSavedReadsInTheBackgroundAndCancelLeavesTheChart)
{
    const QString day = writeDay(3);
    m_graf.setCurrentFile(day);
    m_graf.refreshCurrentFile();
    // A saved day long enough to be still loading when Cancel is clicked (a
    // named pipe would be refused at once, not waited on).
    const QString slow = m_test.folder.file(QStringLiteral("slow.txt"));
    m_test.folder.write(QStringLiteral("slow.txt"),
                        QByteArray("\"10:00\",1,2,3,4\r\n").repeated(6000000));
    m_graf.setFileChooser([&](const QString &) { return slow; });

    QSignalSpy ended(&m_graf, &Graf1::savedLoadEnded);
    m_graf.viewSaved();
    ASSERT_TRUE(m_graf.isLoadingSaved());
    writeDay(5); // five more records
    m_graf.refreshCurrentFile();
    EXPECT_EQ(m_graf.LoadedRecords(), 9);
    auto *progress = m_graf.findChild<QProgressDialog *>();
    ASSERT_NE(progress, nullptr);
    auto *cancel = progress->findChild<QPushButton *>();
    ASSERT_NE(cancel, nullptr);
    cancel->click();

    ASSERT_TRUE(ended.count() > 0 || ended.wait(10000));
    EXPECT_FALSE(m_graf.isLoadingSaved());
    EXPECT_EQ(m_graf.currentFile(), day);
    EXPECT_EQ(m_graf.LoadedRecords(), 9);
    EXPECT_TRUE(m_graf.message().isEmpty()) << qPrintable(m_graf.message());
}

// Closing while "View saved" still reads a long file must not wait for it.
// (A named pipe nobody writes, once the way to a read that never ends, is now
// refused at once.)
TEST(Graf1Closing, AReadThatNeverEndsDoesNotHoldTheWindow)
{
    TestContext test;
    const QString slow = test.folder.file(QStringLiteral("slow.txt"));
    test.folder.write(QStringLiteral("slow.txt"),
                      QByteArray("\"10:00\",1,2,3,4\r\n").repeated(6000000));
    // The threads of this process, from the system's own list.
    const auto threads = [] {
        return QDir(QStringLiteral("/proc/self/task"))
            .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
            .size();
    };
    const auto before = threads();
    auto graf = std::make_unique<Graf1>(test.context);
    graf->setFileChooser([&](const QString &) { return slow; });
    graf->viewSaved();
    ASSERT_TRUE(graf->isLoadingSaved());
    QElapsedTimer closing;
    closing.start();
    graf.reset();
    EXPECT_LT(closing.elapsed(), 10000);
    // The read ends, and its thread goes.
    EXPECT_TRUE(QTest::qWaitFor([&] { return threads() == before; }, 10000));
    QTest::qWait(50); // the finished thread's deletion, posted to this loop
}

TEST_F(Graf1Test, AFileThatIsNotALogIsNamedAndTheChartStays)
{
    const QString day = writeDay(5);
    m_graf.setCurrentFile(day);
    m_graf.refreshCurrentFile();
    const GrafData before = m_graf.chtGraf1().data();

    for (const char *name :
         {"settings-file.txt", "table-without-numbers.txt", "no-such-file.txt"}) {
        m_graf.setFileChooser([&](const QString &) { return fixture(name); });
        viewSaved();
        EXPECT_TRUE(m_graf.message().contains(QDir::toNativeSeparators(fixture(name))))
            << qPrintable(m_graf.message());
        EXPECT_EQ(m_graf.chtGraf1().data(), before) << name;
        EXPECT_EQ(m_graf.currentFile(), day) << name;
        EXPECT_EQ(m_graf.LoadedRecords(), 6) << name;
    }
    EXPECT_EQ(m_tables.size(), 1);
    EXPECT_TRUE(m_test.boxes.asked().isEmpty());

    // The next good load clears the message.
    m_graf.refreshCurrentFile();
    EXPECT_TRUE(m_graf.message().isEmpty());
}

TEST_F(Graf1Test, FileNamesInTheMessageAreShownAsTheirCharacters)
{
    // A settings file whose legend and labels read as markup, under a name
    // that does too; and a file that is not there, named as an image tag
    // whose image is an endless file.
    const QString settings = m_test.folder.file(QStringLiteral("<b>settings.txt"));
    m_test.folder.write(QStringLiteral("<b>settings.txt"),
                        "300,\"07:30\",\"<img src=/dev/zero>\"\r\n"
                        "\"<b>x</b>\",\"<img src=/dev/zero>\",\"C\",\"D\"\r\n");
    const QString missing = m_test.folder.file(QStringLiteral("<img src=/dev/zero>.txt"));
    auto *line = m_graf.findChild<QLabel *>(QStringLiteral("lblGrafPoruka"));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->textFormat(), Qt::PlainText);
    for (const QString &path : {settings, missing}) {
        m_graf.setFileChooser([&](const QString &) { return path; });
        viewSaved();
        EXPECT_TRUE(m_graf.message().startsWith(QDir::toNativeSeparators(path)))
            << qPrintable(m_graf.message());
        EXPECT_EQ(line->text(), m_graf.message());
        // Drawn, it is still those characters (as markup the image would be
        // read without end).
        EXPECT_FALSE(line->grab().isNull());
    }
}

TEST_F(Graf1Test, TheScrollBarShowsAWindowAtEveryPosition)
{
    QScrollBar &hs = m_graf.HScroll1();
    QScrollBar &vs = m_graf.VScroll1();
    EXPECT_EQ(vs.value(), 3);

    // Before any load the chart stays empty; the bar's maximum is still set.
    hs.setValue(5);
    EXPECT_EQ(hs.maximum(), 0);
    EXPECT_TRUE(m_graf.chtGraf1().data().isEmpty());

    m_graf.setCurrentFile(writeDay(10));
    m_graf.refreshCurrentFile();
    EXPECT_EQ(m_graf.chtGraf1().recordCount(), 11); // the whole file until the bar moves
    EXPECT_EQ(hs.maximum(), 8);                     // and the bar spans it at once

    struct Step
    {
        int vs;
        int hs;
        QList<qreal> shown;
    };
    const Step steps[] = {
        {3, 2, {2, 3, 4}},
        {3, 8, {8, 9}}, // the right end: the last records and the empty slot
        {5, 6, {6, 7, 8, 9}},
        {5, 0, {0, 1, 2, 3, 4}},
    };
    for (const Step &step : steps) {
        vs.setValue(step.vs); // takes effect at the next move of the bar
        hs.setValue(step.hs);
        EXPECT_EQ(hs.maximum(), 11 - step.vs);
        EXPECT_EQ(m_graf.chtGraf1().recordCount(), step.vs);
        EXPECT_EQ(ys(m_graf.chtGraf1().lineSeries(2)), step.shown) << step.vs << " " << step.hs;
        // Each bar says what it chooses now.
        EXPECT_TRUE(hs.toolTip().startsWith(
            QStringLiteral("A window of %1 records from record %2").arg(step.vs).arg(step.hs + 1)))
            << qPrintable(hs.toolTip());
        EXPECT_TRUE(vs.toolTip().startsWith(QStringLiteral("Records in a window: %1").arg(step.vs)))
            << qPrintable(vs.toolTip());
    }
    // The print page always gets the whole file, never a window.
    EXPECT_EQ(m_tables.last().at(1).toInt(), 11);
}

// A window the operator chose stays while the day grows; one that shows the
// newest reading moves on with each new one; Home on the chart, or another
// file, shows the whole file again.
TEST_F(Graf1Test, AChosenWindowStaysWhileReadingsCome)
{
    DailyLog log(m_test.folder.paths());
    int written = 0;
    const auto addReadings = [&](int n) {
        QString path;
        for (int i = 0; i < n; ++i, ++written)
            path = log.WriteLog({float(written), 0, 0, 0},
                                QDateTime(QDate(2024, 12, 3), QTime(8, 0)).addSecs(60 * written))
                       .filePath;
        m_graf.setCurrentFile(path);
        m_graf.refreshCurrentFile();
    };
    addReadings(10);
    QScrollBar &hs = m_graf.HScroll1();
    m_graf.VScroll1().setValue(3);
    hs.setValue(2);
    const GrafChart &chart = m_graf.chtGraf1();
    ASSERT_EQ(ys(chart.lineSeries(0)), QList<qreal>({2, 3, 4}));

    struct Step
    {
        const char *what;
        int newReadings;
        int moveBarTo; // -1: leave it
        QList<qreal> shown;
    };
    const Step steps[] = {
        {"a reading later, the window is where it was", 1, -1, {2, 3, 4}},
        {"two more", 2, -1, {2, 3, 4}},
        {"the bar at its end shows the newest", 0, 11, {11, 12}},
        {"which the next reading moves on to", 1, -1, {12, 13}},
        {"and the next", 1, -1, {13, 14}},
        {"one before the end shows the newest too", 0, 12, {12, 13, 14}},
        {"and moves on", 2, -1, {14, 15, 16}},
    };
    for (const Step &step : steps) {
        if (step.moveBarTo >= 0)
            hs.setValue(step.moveBarTo);
        addReadings(step.newReadings);
        EXPECT_EQ(ys(chart.lineSeries(0)), step.shown) << step.what;
        EXPECT_EQ(chart.recordCount(), 3) << step.what;
        EXPECT_EQ(hs.maximum(), written + 1 - 3) << step.what;
        EXPECT_EQ(hs.value(), int(step.shown.front())) << step.what;
        EXPECT_TRUE(hs.toolTip().contains(QStringLiteral("stays while readings come")))
            << qPrintable(hs.toolTip());
    }
    // The print page gets the whole file all the while.
    EXPECT_EQ(m_tables.last().at(1).toInt(), written + 1);

    // Home on the chart: the whole file, and the next reading keeps it so.
    QTest::keyClick(&m_graf.chtGraf1(), Qt::Key_Home);
    EXPECT_EQ(chart.recordCount(), written + 1);
    addReadings(1);
    EXPECT_EQ(chart.recordCount(), written + 1);
    EXPECT_EQ(ys(chart.lineSeries(0)).size(), written);
    EXPECT_TRUE(hs.toolTip().startsWith(QStringLiteral("The whole file shows")))
        << qPrintable(hs.toolTip());

    // A window, then a file opened: it shows whole.
    hs.setValue(4);
    ASSERT_EQ(chart.recordCount(), 3);
    m_graf.setFileChooser([&](const QString &) { return m_graf.currentFile(); });
    viewSaved();
    EXPECT_EQ(chart.recordCount(), written + 1);
}

// The wheel zooms the time axis around the pointer, a drag moves along it,
// a double-click or Home shows all the records again; a new reading keeps
// the stretch zoomed to.
TEST_F(Graf1Test, TheWheelZoomsTheTimeAxisAroundThePointer)
{
    m_graf.resize(1200, 600);
    m_graf.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_graf));
    // 08:00 to 17:59, a minute apart, written at once (the log would sync
    // each record).
    const QString path = m_test.folder.file(QStringLiteral("241203.txt"));
    {
        QFile day(path);
        ASSERT_TRUE(day.open(QIODevice::WriteOnly));
        for (int r = 0; r < 600; ++r)
            day.write(QStringLiteral("\"%1\",%2,0,0,0\r\n")
                          .arg(QTime(8, 0).addSecs(60 * r).toString(QStringLiteral("hh:mm")))
                          .arg(r % 50)
                          .toLatin1());
    }
    m_graf.setCurrentFile(path);
    m_graf.refreshCurrentFile();
    GrafChart &chart = m_graf.chtGraf1();
    QWidget *viewport = chart.viewport();
    QCategoryAxis *axis = chart.timeAxis();
    const auto at = [&](double minute) {
        return chart.mapFromScene(
            chart.chart()->mapToPosition(QPointF(minute, 25), chart.lineSeries(0)));
    };
    const auto wheel = [&](const QPoint &where, int notches) {
        QWheelEvent event(where, viewport->mapToGlobal(where), {}, {0, 120 * notches}, Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(viewport, &event);
    };
    ASSERT_EQ(axis->min(), 480);
    ASSERT_EQ(axis->max(), 1079);

    // Three notches in with the pointer at 10:00: 10:00 stays under it.
    const QPoint tenOClock = at(600);
    wheel(tenOClock, 3);
    EXPECT_TRUE(chart.isZoomed());
    const double span = 599 * std::pow(0.8, 3);
    EXPECT_NEAR(axis->max() - axis->min(), span, 1e-6);
    // (within a pixel: the pointer is at a whole pixel)
    const double pixel = 599 / chart.chart()->plotArea().width();
    EXPECT_NEAR(axis->min() + (axis->max() - axis->min()) * (600.0 - 480) / 599, 600, pixel);
    // Drawn: what lies in the stretch, as finely as the readings go, and
    // the time labels within it.
    const QList<qreal> drawn = xs(chart.lineSeries(0));
    ASSERT_FALSE(drawn.isEmpty());
    EXPECT_GE(drawn.front(), axis->min() - 1);
    EXPECT_LE(drawn.back(), axis->max() + 1);
    EXPECT_GE(drawn.size(), int(span) - 1);
    for (const QString &label : axis->categoriesLabels()) {
        EXPECT_GE(axis->endValue(label), axis->min()) << qPrintable(label);
        EXPECT_LE(axis->endValue(label), axis->max()) << qPrintable(label);
    }

    // Dragging right by a fifth of the plot shows earlier readings.
    const double before = axis->min();
    const int fifth = int(chart.chart()->plotArea().width() / 5);
    QTest::mousePress(viewport, Qt::LeftButton, {}, tenOClock);
    QTest::mouseMove(viewport, tenOClock + QPoint(fifth, 0));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, tenOClock + QPoint(fifth, 0));
    EXPECT_NEAR(axis->min(), before - span / 5, span / 50);

    // The next reading keeps the stretch.
    const double zoomedFrom = axis->min();
    {
        QFile day(path);
        ASSERT_TRUE(day.open(QIODevice::Append));
        day.write("\"18:00\",1,1,1,1\r\n");
    }
    m_graf.refreshCurrentFile();
    EXPECT_TRUE(chart.isZoomed());
    EXPECT_EQ(axis->min(), zoomedFrom);

    // A double-click shows all of it; zooming out past all of it too.
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, tenOClock);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, tenOClock); // as a real double-click ends
    EXPECT_FALSE(chart.isZoomed());
    EXPECT_EQ(axis->min(), 480);
    EXPECT_EQ(axis->max(), 1080);
    wheel(tenOClock, 1);
    ASSERT_TRUE(chart.isZoomed());
    wheel(tenOClock, -2);
    EXPECT_FALSE(chart.isZoomed());

    // From the keyboard: "+" around the middle, arrows along, Home back.
    chart.setFocus();
    QTest::keyClick(&chart, Qt::Key_Plus);
    EXPECT_NEAR(axis->max() - axis->min(), 300, 1e-6);
    EXPECT_NEAR(axis->min(), 630, 1e-6);
    QTest::keyClick(&chart, Qt::Key_Right);
    EXPECT_NEAR(axis->min(), 660, 1e-6);
    QTest::keyClick(&chart, Qt::Key_Home);
    EXPECT_FALSE(chart.isZoomed());
}

// Today's chart breaks its lines by the sampling period, but a day sampled
// every five minutes before the period was shortened stays joined: only a
// hole of several usual steps breaks it.
TEST_F(Graf1Test, TodaysGapsGoByTheLongerOfPeriodAndUsualStep)
{
    DailyLog log(m_test.folder.paths());
    QString path;
    for (int r = 0; r < 30; ++r) {
        const int minutes = 5 * r + (r >= 20 ? 60 : 0); // a hole of an hour before record 20
        path = log.WriteLog({float(r), 0, 0, 0},
                            QDateTime(QDate(2024, 12, 3), QTime(8, 0)).addSecs(60 * minutes))
                   .filePath;
    }
    m_graf.setSamplingPeriod(11); // STime 3 and the requests
    m_graf.setCurrentFile(path);
    m_graf.refreshCurrentFile();
    const QList<QLineSeries *> &pieces = m_graf.chtGraf1().linePieces(0);
    ASSERT_GE(pieces.size(), 2);
    EXPECT_EQ(pieces[0]->count(), 20);
    EXPECT_EQ(pieces[1]->count(), 10);
    for (qsizetype i = 2; i < pieces.size(); ++i)
        EXPECT_EQ(pieces[i]->count(), 0) << i;
}

// However the bars choose the records shown, the axis spans their times and
// its labels stay among them: the label at the right edge never names a
// time after the last reading drawn.
TEST_F(Graf1Test, LabelsStayAmongTheRecordsShownInEveryScrollState)
{
    DailyLog log(m_test.folder.paths());
    QString path;
    for (int r = 0; r < 40; ++r)
        path = log.WriteLog({float(r), 0, 0, 0},
                            QDateTime(QDate(2024, 12, 3), QTime(0, 5)).addSecs(300 * r))
                   .filePath;
    m_graf.setCurrentFile(path);
    m_graf.refreshCurrentFile();
    QScrollBar &vs = m_graf.VScroll1();
    QScrollBar &hs = m_graf.HScroll1();
    const GrafChart &chart = m_graf.chtGraf1();
    for (int size : {30, 29, 12, 5, 2, 1})
        for (int start : {0, 1, 7, 11, 40}) {
            vs.setValue(size);
            hs.setValue(start == 1 ? 0 : 1); // a change, so the window follows
            hs.setValue(start);
            const QList<qreal> drawn = xs(chart.lineSeries(0));
            QCategoryAxis *axis = chart.timeAxis();
            const QStringList labels = axis->categoriesLabels();
            if (drawn.isEmpty()) { // only the empty slot after the last record
                EXPECT_TRUE(labels.isEmpty()) << size << " " << start;
                continue;
            }
            ASSERT_FALSE(labels.isEmpty()) << size << " " << start;
            EXPECT_GE(axis->endValue(labels.front()), drawn.front()) << size << " " << start;
            EXPECT_LE(axis->endValue(labels.back()), drawn.back()) << size << " " << start;
            EXPECT_EQ(axis->min(), drawn.size() > 1 ? drawn.front() : drawn.front() - 1);
        }
}

TEST_F(Graf1Test, LayoutAndTheScreenChartsLook)
{
    EXPECT_EQ(m_graf.size(), Twips::size(19395, 7800, &m_graf));
    struct Control
    {
        QWidget *widget;
        int left, top, width, height;
    };
    const Control controls[] = {
        {&m_graf.chtGraf1(), 0, 0, 19305, 8205},
        {m_graf.findChild<QWidget *>(QStringLiteral("txtLegendaGraf")), 600, 7440, 10920, 255},
        {&m_graf.VScroll1(), 16695, 6825, 195, 750},
        {&m_graf.HScroll1(), 15330, 7350, 1185, 180},
    };
    for (const Control &c : controls) {
        ASSERT_NE(c.widget, nullptr);
        EXPECT_EQ(c.widget->geometry(), Twips::rect(c.left, c.top, c.width, c.height, c.widget))
            << qPrintable(c.widget->objectName());
    }
    const QScrollBar &vs = m_graf.VScroll1();
    EXPECT_EQ(std::tuple(vs.minimum(), vs.maximum(), vs.pageStep(), vs.value()),
              std::tuple(1, 30, 5, 3));
    const QScrollBar &hs = m_graf.HScroll1();
    EXPECT_EQ(std::tuple(hs.minimum(), hs.maximum(), hs.pageStep(), hs.value()),
              std::tuple(0, 120, 10, 1));

    const GrafChart &chart = m_graf.chtGraf1();
    const QColor series[] = {QColor(255, 0, 0), QColor(0, 255, 255), QColor(255, 255, 0),
                             QColor(0, 255, 0)};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(chart.lineSeries(k)->pen().color(), series[k]) << k;
        EXPECT_EQ(chart.lineSeries(k)->pen().widthF(), 1.5) << k;
    }
    EXPECT_TRUE(chart.renderHints() & QPainter::Antialiasing);
    EXPECT_FALSE(chart.chart()->legend()->isVisible());
    EXPECT_TRUE(chart.chart()->title().isEmpty());
    for (const QAbstractAxis *axis : {static_cast<const QAbstractAxis *>(chart.timeAxis()),
                                      static_cast<const QAbstractAxis *>(chart.valueAxis())}) {
        EXPECT_EQ(axis->labelsFont().family(), QStringLiteral("MS Sans Serif"));
        EXPECT_EQ(axis->labelsFont().pointSizeF(), 8.0);
        EXPECT_EQ(axis->labelsBrush().color(), QColor(Qt::white));
        EXPECT_EQ(axis->linePen().color(), QColor(128, 128, 128));
        EXPECT_EQ(axis->gridLinePen().color(), QColor(96, 96, 96));
        EXPECT_TRUE(axis->titleText().isEmpty());
    }
}

TEST(GrafChartLabels, ADayOfTenSecondRecordsGetsReadableTimeLabels)
{
    GrafData day;
    const QDateTime start(QDate(2024, 12, 3), QTime(8, 0));
    for (int r = 0; r < 4800; ++r)
        GrafTables::append(day, start.addSecs(10 * r).toString(QStringLiteral("HH:mm")),
                           {double(r % 100)});
    day.resizeSlots(4801);
    GrafChart chart(GrafChart::screenStyle());
    chart.resize(1200, 500);
    chart.show();
    chart.setData(day);
    const QStringList labels = chart.timeAxis()->categoriesLabels();
    EXPECT_GE(labels.size(), 4);
    EXPECT_LE(labels.size() * QFontMetrics(chart.timeAxis()->labelsFont())
                                  .horizontalAdvance(QStringLiteral("00:00 ")),
              chart.chart()->plotArea().width());
    EXPECT_EQ(labels.front(), QStringLiteral("08:00"));
    // Thinned to the plot's width, the line still reaches its extremes.
    const QList<qreal> line = ys(chart.lineSeries(0));
    EXPECT_LT(line.size(), 4800);
    EXPECT_EQ(*std::min_element(line.begin(), line.end()), 0);
    EXPECT_EQ(*std::max_element(line.begin(), line.end()), 99);

    chart.setRecordCount(3);
    EXPECT_EQ(chart.lineSeries(0)->count(), 3);
}

// Hovering over the plot names the nearest reading: its time and its four
// values, a value the panel did not give as "-"; away from the plot, nothing.
TEST(GrafChartHover, TheNearestReadingsTimeAndValues)
{
    GrafData day;
    GrafTables::append(day, QStringLiteral("10:00"), {20.5, 30, 40, 50});
    GrafTables::append(day, QStringLiteral("10:10"), {21, std::nullopt, 41.25, 51});
    GrafTables::append(day, QStringLiteral("11:00"), {22, 32, 42, 52});
    GrafChart chart(GrafChart::screenStyle());
    chart.resize(800, 400);
    chart.show();
    chart.setData(day);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
    const auto at = [&](double minute) {
        const QPointF scene =
            chart.chart()->mapToPosition(QPointF(minute, 30), chart.lineSeries(0));
        return chart.mapFromScene(scene);
    };
    EXPECT_EQ(chart.hoverText(at(10 * 60 + 12)),
              QStringLiteral("10:10\nV01  21\nV02  -\nV03  41.25\nV04  51"));
    EXPECT_TRUE(chart.hoverText(at(10 * 60 + 50)).startsWith(QStringLiteral("11:00\n")));
    EXPECT_TRUE(chart.hoverText(QPoint(1, 1)).isEmpty());

    // With a unit, after each value given, and on the value axis.
    chart.setUnit(QStringLiteral("°C"));
    EXPECT_EQ(chart.hoverText(at(10 * 60 + 12)),
              QStringLiteral("10:10\nV01  21 °C\nV02  -\nV03  41.25 °C\nV04  51 °C"));
    EXPECT_EQ(chart.valueAxis()->titleText(), QStringLiteral("°C"));
}

// Limits are lines across the plot that the value axis makes room for;
// alarm stretches lie along its bottom, cut to the time shown, and a zoom
// that leaves them out draws none.
TEST(GrafChartMarks, LimitsAcrossThePlotAndAlarmStretchesAlongTheTimeAxis)
{
    GrafData day;
    for (int m = 0; m <= 50; m += 10)
        GrafTables::append(day, QStringLiteral("10:%1").arg(m, 2, 10, QLatin1Char('0')),
                           {20.0 + m / 10, 30, 40, 50});
    GrafChart chart(GrafChart::screenStyle());
    chart.resize(800, 400);
    chart.setData(day);
    EXPECT_TRUE(chart.limitLines().isEmpty());
    ASSERT_LT(chart.valueAxis()->max(), 80);

    ChartMarks marks;
    marks.limits = {{0, 80}, {0, 5}};
    marks.alarmPeriods = {{595, 615}, {700, 800}, {620, 630}};
    chart.setMarks(marks);
    ASSERT_EQ(chart.limitLines().size(), 2);
    const QLineSeries *high = chart.limitLines()[0];
    EXPECT_EQ(ys(high), QList<qreal>({80, 80}));
    EXPECT_EQ(xs(high), QList<qreal>({chart.timeAxis()->min(), chart.timeAxis()->max()}));
    EXPECT_EQ(high->pen().color(), GrafChart::screenStyle().series[0]);
    EXPECT_GE(chart.valueAxis()->max(), 80);
    EXPECT_LE(chart.valueAxis()->min(), 5);
    // 09:55 to 10:15 starts before the first reading: cut at 10:00; 11:40 on
    // lies after the readings shown: left out.
    ASSERT_EQ(chart.alarmPeriodLines().size(), 2);
    EXPECT_EQ(xs(chart.alarmPeriodLines()[0]), QList<qreal>({600, 615}));
    EXPECT_EQ(xs(chart.alarmPeriodLines()[1]), QList<qreal>({620, 630}));
    EXPECT_EQ(ys(chart.alarmPeriodLines()[0]).front(), chart.valueAxis()->min());

    chart.setRecordCount(0);
    EXPECT_TRUE(chart.limitLines().isEmpty());
    EXPECT_TRUE(chart.alarmPeriodLines().isEmpty());
    chart.setRecordCount(day.slotCount());
    chart.setMarks({});
    EXPECT_TRUE(chart.limitLines().isEmpty());
    EXPECT_TRUE(chart.alarmPeriodLines().isEmpty());
    EXPECT_LT(chart.valueAxis()->max(), 80);
}

namespace {
// WCAG's contrast ratio of two colours: 1 (same) to 21 (black on white).
double contrast(const QColor &a, const QColor &b)
{
    const auto luminance = [](const QColor &c) {
        const auto channel = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
               0.0722 * channel(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
} // namespace

// The tip over a reading can be read on the black chart: shown with the
// reading's text, kept while the pointer rests over that reading (also when
// the resting pointer brings the chart its tooltip event), changed when it
// moves to another reading, and gone away from the plot or off the chart.
TEST(GrafChartHover, TheTipIsReadableAndStaysWhileThePointerRests)
{
    GrafData day;
    GrafTables::append(day, QStringLiteral("10:00"), {20.5, 30, 40, 50});
    GrafTables::append(day, QStringLiteral("10:10"), {21, std::nullopt, 41.25, 51});
    GrafTables::append(day, QStringLiteral("11:00"), {22, 32, 42, 52});
    QWidget window; // room around the chart for the pointer to leave it
    window.resize(900, 500);
    QPalette black = window.palette();
    black.setColor(QPalette::Window, Qt::black);
    window.setPalette(black);
    GrafChart chart(GrafChart::screenStyle(), &window);
    chart.setGeometry(50, 50, 800, 400);
    chart.setData(day);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QWidget *viewport = chart.viewport();
    const auto at = [&](double minute) {
        const QPointF scene =
            chart.chart()->mapToPosition(QPointF(minute, 30), chart.lineSeries(0));
        return chart.mapFromScene(scene);
    };
    QLabel *tip = chart.hoverTip();
    ASSERT_NE(tip, nullptr);
    EXPECT_FALSE(tip->isVisible());

    const QString reading1010 = QStringLiteral("10:10\nV01  21\nV02  -\nV03  41.25\nV04  51");
    QTest::mouseMove(viewport, at(10 * 60 + 12));
    ASSERT_TRUE(tip->isVisible());
    EXPECT_EQ(tip->text(), reading1010);
    for (int step = 0; step < 4; ++step) {
        QTest::mouseMove(viewport, at(10 * 60 + 12) + QPoint(step, -step));
        QHelpEvent rest(QEvent::ToolTip, at(10 * 60 + 12) + QPoint(step, -step),
                        viewport->mapToGlobal(at(10 * 60 + 12)));
        QCoreApplication::sendEvent(viewport, &rest);
        QCoreApplication::processEvents();
        EXPECT_TRUE(tip->isVisible()) << "after " << step + 1 << " more moves";
        EXPECT_EQ(tip->text(), reading1010);
    }
    // Sized to its text, all of it inside the chart.
    const QFontMetrics metrics(tip->font());
    EXPECT_GE(tip->width(), metrics.horizontalAdvance(QStringLiteral("V03  41.25")));
    EXPECT_GE(tip->height(), 5 * metrics.height());
    EXPECT_LE(tip->height(), 5 * metrics.lineSpacing() + 20);
    EXPECT_TRUE(viewport->rect().contains(tip->geometry()));

    // Dark on light, in its colours and as drawn.
    const QPalette colours = tip->palette();
    EXPECT_GE(contrast(colours.color(QPalette::WindowText), colours.color(QPalette::Window)), 7);
    EXPECT_GE(contrast(colours.color(QPalette::Window), Qt::black), 7) << "apart from the chart";
    const QImage drawn = tip->grab().toImage();
    const QColor background = drawn.pixelColor(drawn.width() - 3, drawn.height() / 2);
    EXPECT_GE(contrast(background, Qt::black), 7) << background.name().toStdString();
    double ink = 1;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            ink = std::max(ink, contrast(drawn.pixelColor(x, y), background));
    EXPECT_GE(ink, 7) << "no text that stands out from its background";

    QTest::mouseMove(viewport, at(10 * 60 + 55));
    EXPECT_TRUE(tip->isVisible());
    EXPECT_TRUE(tip->text().startsWith(QStringLiteral("11:00\n")));

    QTest::mouseMove(viewport, QPoint(2, 2)); // the chart, away from the plot
    EXPECT_FALSE(tip->isVisible());
    QTest::mouseMove(viewport, at(10 * 60 + 3));
    EXPECT_TRUE(tip->isVisible());
    QTest::mouseMove(&window, QPoint(10, 10)); // off the chart
    EXPECT_FALSE(tip->isVisible());
}

// The value axis keeps to short labels whatever the values, so the plot
// keeps its width: a reply of 3E38 is labelled in exponent form.
TEST(GrafChartValueAxis, ShortLabelsKeepThePlotWide)
{
    struct Case
    {
        const char *what;
        double v04;
        const char *format;
    };
    const Case cases[] = {
        {"temperatures", 24.5, "%.1f"},
        {"a reply of 3E38", 3e38, "%.1e"},
        {"a reply of -3E38", -3e38, "%.1e"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        GrafData day;
        GrafTables::append(day, QStringLiteral("10:00"), {20.5, 21, 22, 23});
        GrafTables::append(day, QStringLiteral("10:05"), {20.5, 21, 22, c.v04});
        GrafChart chart(GrafChart::screenStyle());
        chart.resize(800, 400);
        chart.setData(day);
        chart.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
        EXPECT_EQ(chart.valueAxis()->labelFormat(), QLatin1String(c.format));
        EXPECT_LT(chart.chart()->plotArea().left(), 90);
    }
}

TEST_F(Graf1Test, ALegendOfSeveralLinesShowsEveryLine)
{
    auto *box = m_graf.findChild<QPlainTextEdit *>(QStringLiteral("txtLegendaGraf"));
    ASSERT_NE(box, nullptr);
    m_graf.show();
    const QRect oneLine = box->geometry();
    struct Case
    {
        const char *name;
        QString legend;
        int lines;
    };
    const Case cases[] = {
        {"one line", QStringLiteral("Legend: V01=RED  V02=BLU  V03=YEL  V04=GRN"), 1},
        {"two lines",
         QStringLiteral("V01=RED boiler  V02=BLU return\nV03=YEL room  V04=GRN outside"), 2},
        {"three lines", QStringLiteral("V01=RED boiler\nV02=BLU return\nV03=YEL room"), 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_graf.setLegend(c.legend);
        QCoreApplication::processEvents();
        EXPECT_EQ(box->document()->lineCount(), c.lines);
        EXPECT_GE(box->viewport()->height(), c.lines * box->fontMetrics().lineSpacing());
        // The last line's end is inside the box, the first line at its top.
        QTextCursor end(box->document());
        end.movePosition(QTextCursor::End);
        EXPECT_TRUE(box->viewport()->rect().contains(box->cursorRect(end)));
        EXPECT_TRUE(
            box->viewport()->rect().contains(box->cursorRect(QTextCursor(box->document()))));
        EXPECT_TRUE(m_graf.rect().contains(box->geometry()));
        // It keeps its bottom line and grows upwards, clear of the chart's
        // drawing; one line keeps the box as it was.
        EXPECT_EQ(box->geometry().bottom(), oneLine.bottom());
        EXPECT_EQ(box->geometry() == oneLine, c.lines == 1);
        const QChart *chart = m_graf.chtGraf1().chart();
        EXPECT_LT(chart->geometry().marginsRemoved(chart->margins()).bottom(),
                  box->geometry().top());
    }
}

TEST_F(Graf1Test, TheChartTakesTheRoomAndTheBarsFollowTheEdges)
{
    m_graf.show();
    const QSize design = Twips::size(19395, 7800, &m_graf);
    const QSize sizes[] = {design, {900, 420}, {1280, 600}, {1900, 1000}};
    qreal previousPlot = 0;
    for (const QSize &size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        m_graf.resize(size);
        QCoreApplication::processEvents();
        const QChart *chart = m_graf.chtGraf1().chart();
        const QRectF drawn = chart->geometry().marginsRemoved(chart->margins());
        EXPECT_TRUE(QRectF(m_graf.rect()).contains(drawn));
        for (const QWidget *w : {static_cast<QWidget *>(&m_graf.VScroll1()),
                                 static_cast<QWidget *>(&m_graf.HScroll1()),
                                 m_graf.findChild<QWidget *>(QStringLiteral("txtLegendaGraf"))}) {
            EXPECT_TRUE(m_graf.rect().contains(w->geometry())) << qPrintable(w->objectName());
            EXPECT_GT(w->geometry().top(), drawn.bottom()) << qPrintable(w->objectName());
        }
        // The bars keep their distance from the right and bottom edges.
        EXPECT_EQ(size.width() - m_graf.VScroll1().geometry().right(),
                  design.width() - Twips::rect(16695, 6825, 195, 750, &m_graf).right());
        EXPECT_EQ(size.height() - m_graf.HScroll1().geometry().bottom(),
                  design.height() - Twips::rect(15330, 7350, 1185, 180, &m_graf).bottom());
        // Sizes above are in growing order of area: so is the plot.
        const qreal plot = chart->plotArea().width() * chart->plotArea().height();
        if (size != design && size.width() > design.width()) {
            EXPECT_GT(plot, previousPlot);
        }
        previousPlot = plot;
    }
}

} // namespace
