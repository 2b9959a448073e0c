/*
 * Checks frmMain as LoggerWindow builds it over a TestContext, whose temporary folder holds the
 * settings files and whose port waiter and message boxes the tests watch. The tests follow the
 * start-up order and defaults, how the window's place is kept and restored, the menus and their
 * keys, how the Timer menu, Save-Close and Read now drive the scheduler and the panel port, how
 * settings files are read, refused, cut and written back, and whether every part stays in view at
 * any size. Most tests start through the fixture's start(), which can be called again to begin
 * anew on the same folder.
 */
#include "app/frmMain.h"
#include "app/frmSettings.h"
#include "graph/ui/Graf1.h"
#include "graph/ui/GrafChart.h"
#include "help/HelpText.h"
#include "help/ui/frmHelp.h"
#include "log/DailyLog.h"
#include "panel/ui/Panel1.h"
#include "print/DailyAutoPrint.h"
#include "print/ui/SaveImageCommand.h"
#include "print/ui/frmAutoPrintGraf1.h"
#include "support/FakeBytePort.h"
#include "support/LoggerWindow.h"
#include "support/NotAFile.h"
#include "support/QtPrinters.h"
#include "support/TestContext.h"
#include "ui/Twips.h"

#include <QAction>
#include <QActionGroup>
#include <QCategoryAxis>
#include <QChart>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A caption as the menu shows it: the '&' only marks the key that opens it.
QString shown(const QAction *action)
{
    // text() is copied first because remove() changes the string it is called on.
    return QString(action->text()).remove(QLatin1Char('&'));
}

class MainWindowTest : public ::testing::Test
{
protected:
    // Each call replaces any earlier window. m_main is set before load() so that a callback run
    // during loading, such as the waiter's in the first test, already reaches the new window.
    frmMain &start()
    {
        m_logger = std::make_unique<LoggerWindow>(m_test.context);
        m_main = &m_logger->main;
        m_logger->load();
        return *m_main;
    }

    static QString panelField(frmMain &main, const char *name)
    {
        auto *box = main.panel1().findChild<QLineEdit *>(QLatin1String(name));
        // A missing box yields a text that names it instead of a null dereference, so the
        // comparison fails with a readable value.
        return box ? box->text() : QStringLiteral("(no %1)").arg(QLatin1String(name));
    }

    TestContext m_test;
    std::unique_ptr<LoggerWindow> m_logger;
    // Points into m_logger; tests clear it before resetting m_logger so that it never outlives the
    // window.
    frmMain *m_main = nullptr;
};

TEST_F(MainWindowTest, FirstStartWithoutFilesUsesTheDefaultsAndWritesNothing)
{
    // Start-up order: by the panel port's short wait the graph window, the
    // print page and the panel's labels have their settings, sampling is
    // armed, and no window is on screen yet.
    struct DuringThePortWait
    {
        // wait holds the waiter's total at the first callback; anyWindowShown starts true so that
        // a callback that never ran fails its check.
        std::chrono::milliseconds wait{0};
        QString grafLegend, pageLegend, naziv1;
        bool armed = false;
        bool anyWindowShown = true;
    } seen;
    // Runs at each port wait while the window loads. Only the first wait is recorded, and the
    // guard below depends on total() being above zero by then, as the expected 500 ms shows.
    m_test.waiter.setDuring([&] {
        if (seen.wait.count() != 0)
            return;
        seen.wait = m_test.waiter.total();
        seen.grafLegend = m_main->graf1().legend();
        seen.pageLegend = m_main->printPage().legend();
        seen.naziv1 = m_main->panel1().naziv(1);
        seen.armed = m_main->station().scheduler().isRunning();
        seen.anyWindowShown = m_main->graf1().isVisibleTo(m_main) ||
                              m_main->panel1().isVisibleTo(m_main) ||
                              m_main->printPage().isVisibleTo(m_main);
    });
    frmMain &main = start();
    // Cleared so that the callback, which holds seen and m_main by reference, is not called after
    // this point.
    m_test.waiter.setDuring({});
    const QString legend = QStringLiteral("Legend: V01=RED  V02=BLU  V03=YEL  V04=GRN");
    EXPECT_EQ(seen.wait, std::chrono::milliseconds(500));
    EXPECT_EQ(seen.grafLegend, legend);
    EXPECT_EQ(seen.pageLegend, legend);
    EXPECT_EQ(seen.naziv1, QStringLiteral("MyLabel1:"));
    EXPECT_TRUE(seen.armed);
    EXPECT_FALSE(seen.anyWindowShown);
    // By the end of start-up both windows are shown inside the main window, though none was during
    // the wait.
    EXPECT_TRUE(main.graf1().isVisibleTo(&main));
    EXPECT_TRUE(main.panel1().isVisibleTo(&main));

    EXPECT_EQ(main.windowTitle(), QStringLiteral("QuenovarS: quenovars"));

    EXPECT_EQ(main.station().settings().STime, 300);
    // STime 300 arms the counter at 300 - 5 = 295, the same STime - 5 rule that
    // LoadSettingsFromFile checks.
    EXPECT_EQ(main.station().scheduler().TimerCount(), 295);
    EXPECT_TRUE(main.station().scheduler().MainTimer().isActive());
    EXPECT_EQ(main.station().scheduler().MainTimer().interval(), 1000);
    EXPECT_TRUE(main.station().settings().VremeAutoPrinta.isEmpty());
    for (int k = 1; k <= 4; ++k)
        EXPECT_EQ(main.panel1().naziv(k), QStringLiteral("MyLabel%1:").arg(k));
    EXPECT_EQ(main.graf1().legend(), legend);
    EXPECT_EQ(main.printPage().legend(), legend);
    EXPECT_FALSE(main.printPage().isVisible());

    // No file yet is no fault: nothing about the files on the status line.
    EXPECT_FALSE(main.panel1().statusToolTip().contains(QStringLiteral("not used")));

    // A first start writes no file at all, the window's place included.
    EXPECT_TRUE(m_test.folder.entries().isEmpty())
        << qPrintable(m_test.folder.entries().join(", "));
}

// The window comes back where the operator left it, once that place is on a
// screen; the file is written a moment after a move, never on closing.
TEST_F(MainWindowTest, TheWindowComesBackWhereItWasLeft)
{
    const QString file = QStringLiteral("quenovarsWindow.ini");
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    {
        frmMain &main = start();
        main.show();
        // Showing the window is not counted as a move, so nothing is pending to write.
        EXPECT_FALSE(main.windowPlacePending()) << "being shown is no move";
        main.setGeometry(screen.x() + 10, screen.y() + 20, 500, 400);
        ASSERT_TRUE(main.windowPlacePending());
        // The move is pending, yet nothing is on disk until saveWindowPlace() runs.
        EXPECT_FALSE(QFileInfo::exists(m_test.folder.file(file)));
        main.saveWindowPlace(); // the moment after the move
        m_main = nullptr;
        // m_main is cleared before the window it points into is destroyed.
        m_logger.reset();
    }
    {
        frmMain &main = start();
        main.show();
        // The second start restores exactly the geometry that was written.
        EXPECT_EQ(main.geometry(), QRect(screen.x() + 10, screen.y() + 20, 500, 400));
        m_main = nullptr;
        m_logger.reset();
    }
    // A place on a screen that is gone, or too large for this one, is made to
    // fit; a file that makes no window counts as none.
    struct Case
    {
        const char *name;
        QByteArray ini;
    };
    // Each case writes a quenovarsWindow.ini that gives no usable place: a point far off the
    // screen, a size of 20000, words for numbers, a width of 3.
    const Case cases[] = {
        {"far off to the right", "[window]\nx=9000\ny=9000\nwidth=500\nheight=400\n"},
        {"larger than the screen", "[window]\nx=0\ny=0\nwidth=20000\nheight=20000\n"},
        {"no numbers", "[window]\nx=left\ny=top\nwidth=500\nheight=400\n"},
        {"too small to be a window", "[window]\nx=0\ny=0\nwidth=3\nheight=400\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_test.folder.write(file, c.ini);
        frmMain &main = start();
        main.show();
        // frameGeometry() includes the frame, so the title bar must fit on the screen too.
        EXPECT_TRUE(screen.contains(main.frameGeometry()))
            << main.frameGeometry().x() << "," << main.frameGeometry().y() << " "
            << main.frameGeometry().width() << "x" << main.frameGeometry().height();
        m_main = nullptr;
        m_logger.reset();
    }
}

TEST_F(MainWindowTest, MenusInOrderWithPanel2To4Disabled)
{
    frmMain &main = start();
    struct Expected
    {
        const char *menu;
        QStringList items; // caption, or "-" for a separator
    };
    const Expected expected[] = {
        {"Settings",
         {"Basic", "-", "Panel1", "Panel2", "Panel3", "Panel4", "-", "Printer", "MQTT...",
          "Alarms...", "-"}},
        {"Help", {"Help1", "About"}},
        {"Timer", {"Start", "Stop", "-", "Read now"}},
        {"Graph", {"View saved", "Print Graph", "Save as image...", "Range...", "Report..."}},
        {"Alarms", {"Acknowledge all", "Silence", "Alarm list..."}},
    };
    const QList<QAction *> menus = main.menuBar()->actions();
    // Exactly five menus; the loop below matches them to expected by position.
    ASSERT_EQ(menus.size(), 5);
    // Every menu and item has a key of its own among its neighbours.
    auto keysOf = [](const QList<QAction *> &actions) {
        QStringList keys;
        for (const QAction *a : actions) {
            if (a->isSeparator())
                continue;
            const qsizetype amp = a->text().indexOf(QLatin1Char('&'));
            EXPECT_TRUE(amp >= 0 && amp + 1 < a->text().size()) << qPrintable(a->text());
            keys << a->text().mid(amp + 1, 1).toLower();
        }
        return keys;
    };
    const QStringList menuKeys = keysOf(menus);
    // A set as large as the list means no key repeats; keys s, h, s would give a set of 2 against
    // a list of 3.
    EXPECT_EQ(QSet<QString>(menuKeys.begin(), menuKeys.end()).size(), menuKeys.size())
        << qPrintable(menuKeys.join(' '));
    for (int m = 0; m < int(std::size(expected)); ++m) {
        SCOPED_TRACE(expected[m].menu);
        EXPECT_EQ(shown(menus[m]), QLatin1String(expected[m].menu));
        QStringList items;
        for (QAction *a : menus[m]->menu()->actions())
            items << (a->isSeparator() ? QStringLiteral("-") : shown(a));
        EXPECT_EQ(items, expected[m].items);
        const QStringList keys = keysOf(menus[m]->menu()->actions());
        EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()).size(), keys.size())
            << qPrintable(keys.join(' '));
    }
    // Panel2 to Panel4 stay disabled; the items checked next must all be enabled.
    for (const char *name :
         {"mnuPodesavanjaPanel2", "mnuPodesavanjaPanel3", "mnuPodesavanjaPanel4"})
        EXPECT_FALSE(main.menuAction(QLatin1String(name))->isEnabled()) << name;
    for (const char *name :
         {"mnuPodesavanjaOcitavanje", "mnuPodesavanjaPanel1", "mnuPodesavanjaPrintera",
          "mnuPodesavanjaMqtt", "mnuHelpHelp1", "mnuStartTimer", "mnuStopTimer", "mnuViewSaved",
          "mnuPrintGraph", "mnuSaveImage"})
        EXPECT_TRUE(main.menuAction(QLatin1String(name))->isEnabled()) << name;
}

TEST_F(MainWindowTest, TimerMenuStopsTheSchedulerBasicAndPanel1DoNot)
{
    frmMain &main = start();
    main.menuAction("mnuStopTimer")->trigger();
    EXPECT_FALSE(main.station().scheduler().isRunning());
    main.menuAction("mnuStartTimer")->trigger();
    EXPECT_TRUE(main.station().scheduler().isRunning());
    EXPECT_EQ(main.station().scheduler().TimerCount(), 295);
    // Opening the Panel1 editor leaves sampling running.
    main.menuAction("mnuPodesavanjaPanel1")->trigger();
    EXPECT_TRUE(main.station().scheduler().isRunning());
    // The dialog edits a copy of the record; sampling goes on meanwhile.
    main.menuAction("mnuPodesavanjaOcitavanje")->trigger();
    EXPECT_TRUE(main.station().scheduler().isRunning());
}

TEST_F(MainWindowTest, TimerMenuAndPanelShowWhetherSamplingRuns)
{
    frmMain &main = start();
    QAction *startItem = main.menuAction("mnuStartTimer");
    QAction *stopItem = main.menuAction("mnuStopTimer");
    ASSERT_TRUE(startItem->isCheckable());
    ASSERT_TRUE(stopItem->isCheckable());
    // Start and Stop share one exclusive group, so only one of them is checked at a time.
    ASSERT_NE(startItem->actionGroup(), nullptr);
    EXPECT_EQ(startItem->actionGroup(), stopItem->actionGroup());
    EXPECT_TRUE(startItem->actionGroup()->isExclusive());

    // Saves as the Basic dialog would: the current record copied, only STime changed, then passed
    // to saveSettings().
    auto saveSTime = [&](qint16 sTime) {
        BasicSettings record = main.station().settings();
        record.STime = sTime;
        main.saveSettings(record);
    };
    struct Step
    {
        const char *name;
        std::function<void()> act;
        bool running;
        QString counter; // shown after the step, and after a tick when running
    };
    // The counter text is read after one tick when running. The count moves on rather than
    // restarting on Start: 296 after the first tick, then 297 and 298 after the two Starts. Saving
    // STime 60 arms it at 60 - 5 = 55, so the tick shows 56. Saving STime 0 stops sampling, yet
    // Start still runs it, and Stop then shows the STime 0 text.
    const Step steps[] = {
        {"started with the settings", [] {}, true, "STime:300  Timer:296"},
        {"Timer / Stop", [&] { stopItem->trigger(); }, false, "Sampling stopped"},
        {"Stop again", [&] { stopItem->trigger(); }, false, "Sampling stopped"},
        {"Timer / Start", [&] { startItem->trigger(); }, true, "STime:300  Timer:297"},
        {"Start again", [&] { startItem->trigger(); }, true, "STime:300  Timer:298"},
        {"sampling time 0 saved", [&] { saveSTime(0); }, false, "Sampling off (STime 0)"},
        {"Start with sampling time 0", [&] { startItem->trigger(); }, true, "STime:0  Timer:299"},
        {"Stop with sampling time 0", [&] { stopItem->trigger(); }, false,
         "Sampling off (STime 0)"},
        {"sampling time 60 saved", [&] { saveSTime(60); }, true, "STime:60  Timer:56"},
        {"the dialog closed through its frame",
         [&] {
             // Stopped first, then the Basic dialog opened and closed through its frame without
             // saving: sampling runs again and the count goes on from 56 to 57.
             stopItem->trigger();
             main.menuAction("mnuPodesavanjaOcitavanje")->trigger();
             main.settingsDialog()->close();
         },
         true, "STime:60  Timer:57"},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_EQ(main.station().scheduler().isRunning(), step.running);
        EXPECT_EQ(startItem->isChecked(), step.running);
        EXPECT_EQ(stopItem->isChecked(), !step.running);
        EXPECT_EQ(shown(startItem), QStringLiteral("Start"));
        EXPECT_EQ(shown(stopItem), QStringLiteral("Stop"));
        // Only a running scheduler is ticked, so a stopped step's text is never advanced.
        if (step.running)
            main.station().scheduler().onTick();
        EXPECT_EQ(main.panel1().counterText(), step.counter);
        // Stopped, no value on the panel passes for a fresh one.
        for (int k = 1; k <= 4 && !step.running; ++k)
            EXPECT_TRUE(main.panel1().isStale(k)) << k;
    }
}

// The panel is asked at once when the operator has set the port (Save-Close)
// or asks for it (Timer / Read now, F5), not a whole sampling time later; a
// cycle under way is left to run, and nothing is asked while sampling stops.
TEST_F(MainWindowTest, SaveCloseAndReadNowAskThePanelAtOnce)
{
    FakeBytePort *port = nullptr;
    // The factory keeps a raw pointer to the port it hands over; LoggerWindow owns the port, so
    // the pointer is valid while logger lives.
    LoggerWindow logger(m_test.context, [&port] {
        auto made = std::make_unique<FakeBytePort>();
        port = made.get();
        return made;
    });
    frmMain &main = logger.main;
    logger.load();
    // load() opened the port, so every write seen below comes from the window.
    ASSERT_TRUE(port && port->isOpen());
    auto ticks = [&main](int n) {
        for (int i = 0; i < n; ++i)
            main.station().scheduler().onTick();
    };

    main.panel1().showEditor();
    // Save-Close sends the first request, V01, at once and sets the count to the sampling time,
    // 300.
    main.panel1().C_SetExit_Click();
    EXPECT_EQ(port->takeWritten(), QByteArray("V01\r")) << "asked on Save-Close";
    EXPECT_EQ(main.panel1().counterText(), QStringLiteral("STime:300  Timer:300"));
    QAction *readNow = main.menuAction("mnuReadNow");
    ASSERT_NE(readNow, nullptr);
    EXPECT_EQ(readNow->shortcut(), QKeySequence(Qt::Key_F5));
    // Triggered while the cycle started by Save-Close is still running, Read now sends nothing.
    readNow->trigger();
    EXPECT_TRUE(port->takeWritten().isEmpty()) << "the cycle is under way";
    // Two ticks bring V02 and six more bring V03 and V04, after which the count reaches 0 and the
    // cycle is over.
    ticks(2);
    EXPECT_EQ(port->takeWritten(), QByteArray("V02\r")) << "the cycle runs on at its pace";
    ticks(6);
    EXPECT_EQ(port->takeWritten(), QByteArray("V03\rV04\r"));
    EXPECT_EQ(main.station().scheduler().TimerCount(), 0) << "the cycle ended";

    // With no cycle under way, Read now asks for the first value at once; the eight ticks after it
    // drain the rest of that cycle.
    readNow->trigger();
    EXPECT_EQ(port->takeWritten(), QByteArray("V01\r"));
    ticks(8);
    port->takeWritten();

    main.menuAction("mnuStopTimer")->trigger();
    // While stopped, Read now is disabled and Save-Close sends nothing; Start enables it again.
    EXPECT_FALSE(readNow->isEnabled());
    main.panel1().C_SetExit_Click();
    EXPECT_TRUE(port->takeWritten().isEmpty()) << "sampling stopped";
    main.menuAction("mnuStartTimer")->trigger();
    EXPECT_TRUE(readNow->isEnabled());
}

TEST_F(MainWindowTest, LoadSettingsFromFile)
{
    struct Case
    {
        const char *name;
        QByteArray file;
        qint16 sTime;
        bool timerRunning;
        QString autoPrint;
        QString legend;
        QString naziv1;
    };
    const QString defaultLegend = QStringLiteral("Legend: V01=RED  V02=BLU  V03=YEL  V04=GRN");
    // The third case holds only the first record: STime falls back to 300 and the labels and
    // legend to their defaults, while its auto-print time is kept. 40000 lies beyond qint16's
    // 32767, and that file gives the defaults throughout, its auto-print time included.
    const Case cases[] = {
        {"full file", "120,\"23:55\",\"My legend\"\r\n\"A\",\"B\",\"C\",\"D\"\r\n", 120, true,
         "23:55", "My legend", "A"},
        {"STime 0 leaves the scheduler alone", "0,\"\",\"L\"\r\n\"A\",\"B\",\"C\",\"D\"\r\n", 0,
         false, "", "L", "A"},
        {"only the first record keeps its auto-print time", "120,\"06:30\",\"L\"\r\n", 300, true,
         "06:30", defaultLegend, "MyLabel1:"},
        {"legend with a line break", "60,\"\",\"Line 1\r\nLine 2\"\r\n\"A\",\"B\",\"C\",\"D\"\r\n",
         60, true, "", "Line 1\r\nLine 2", "A"},
        {"40000 in the first field", "40000,\"23:55\",\"L\"\r\n\"A\",\"B\",\"C\",\"D\"\r\n", 300,
         true, "", defaultLegend, "MyLabel1:"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_test.folder.write(QStringLiteral("quenovars.ini"), c.file);
        // Built without start(): LoadSettings() is called directly instead of load().
        m_logger = std::make_unique<LoggerWindow>(m_test.context);
        m_main = &m_logger->main;
        frmMain &main = *m_main;
        main.station().LoadSettings();
        EXPECT_EQ(main.station().settings().STime, c.sTime);
        EXPECT_EQ(main.station().scheduler().isRunning(), c.timerRunning);
        // When running, the count is armed at STime - 5, so 120 gives 115; when stopped it stays
        // 0.
        EXPECT_EQ(main.station().scheduler().TimerCount(), c.timerRunning ? c.sTime - 5 : 0);
        EXPECT_EQ(main.station().settings().VremeAutoPrinta, c.autoPrint);
        EXPECT_EQ(main.station().settings().LegendaGraf[1], c.legend);
        // Text boxes keep line breaks as LF.
        const QString shown =
            QString(c.legend).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        EXPECT_EQ(main.graf1().legend(), shown);
        EXPECT_EQ(main.printPage().legend(), shown);
        EXPECT_EQ(main.panel1().naziv(1), c.naziv1);
        // Stopped from the start, the panel says so rather than "Status:".
        EXPECT_EQ(main.menuAction("mnuStopTimer")->isChecked(), !c.timerRunning);
        if (!c.timerRunning) {
            EXPECT_EQ(main.panel1().counterText(), QStringLiteral("Sampling off (STime 0)"));
        }
    }
}

TEST_F(MainWindowTest, SettingsFilesThatAreNotTextGiveTheDefaults)
{
    QByteArray everyByte;
    // All 256 byte values once each, from 0 to 255.
    for (int b = 0; b < 256; ++b)
        everyByte.append(char(b));
    struct Case
    {
        const char *name;
        QByteArray basic;
        QByteArray panel;
    };
    const Case cases[] = {
        {"NUL bytes", QByteArray(64, '\0'), QByteArray(64, '\0')},
        {"every byte", everyByte, everyByte},
        {"fields of control characters", "\x01\x02,\x03\x04,\x05\r\n\x06,\x07,\x08,\x0b\r\n",
         "\x01\x02,\x03\x04,\x05,\x06\r\n"},
        {"records with an escape and a DEL",
         "120,\"23:55\",\"L\x1b[2J\"\r\n\"A\",\"B\",\"C\",\"D\"\r\n",
         "\"3\",\"19200\",\"\",\"Kotao\x7f\"\r\n"},
        {"a NUL at the end",
         QByteArray("120,\"23:55\",\"L\"\r\n\"A\",\"B\",\"C\",\"D\"\r\n") + '\0',
         QByteArray("\"3\",\"19200\",\"\",\"Kotao\"\r\n") + '\0'},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both files are refused together, and each case expects every default back and both
        // refusals on the status tooltip.
        m_test.folder.write(QStringLiteral("quenovars.ini"), c.basic);
        m_test.folder.write(QStringLiteral("quenovarsPanel1.ini"), c.panel);
        frmMain &main = start();
        EXPECT_EQ(main.station().settings().STime, 300);
        EXPECT_TRUE(main.station().settings().VremeAutoPrinta.isEmpty());
        // The panel defaults follow: port 1, 9600, an empty id and the default label.
        EXPECT_EQ(main.station().settings().LegendaGraf[1],
                  QStringLiteral("Legend: V01=RED  V02=BLU  V03=YEL  V04=GRN"));
        for (int k = 1; k <= 4; ++k)
            EXPECT_EQ(main.panel1().naziv(k), QStringLiteral("MyLabel%1:").arg(k));
        EXPECT_EQ(panelField(main, "txtCom"), QStringLiteral("1"));
        EXPECT_EQ(panelField(main, "txtBaud"), QStringLiteral("9600"));
        EXPECT_EQ(panelField(main, "txtID"), QString());
        EXPECT_EQ(panelField(main, "txtNaziv"), QStringLiteral("Panel1 label:"));
        // The operator learns why the defaults are in use.
        const QString tip = main.panel1().statusToolTip();
        EXPECT_TRUE(tip.contains(QStringLiteral("quenovars.ini not used (not a text file)")))
            << qPrintable(tip);
        EXPECT_TRUE(tip.contains(QStringLiteral("quenovarsPanel1.ini not used (not a text file)")))
            << qPrintable(tip);
    }

    // Text as the files have always held it is read as before: tabs, CR LF
    // inside a legend, an 8-bit code page.
    m_test.folder.write(QStringLiteral("quenovars.ini"), "120,\"23:55\",\"Red\tboiler\r\nBlue\"\r\n"
                                                         "\"Ko\xe8\",\"B\",\"C\",\"D\"\r\n");
    // Text in an 8-bit code page is read byte for byte as Latin-1, and the tab and the CR LF
    // inside the quoted legend are kept.
    m_test.folder.write(QStringLiteral("quenovarsPanel1.ini"),
                        "\"3\",\"19200\",\"A\",\"Pe\xe6\"\r\n");
    frmMain &main = start();
    EXPECT_EQ(main.station().settings().STime, 120);
    EXPECT_EQ(main.station().settings().LegendaGraf[1], QStringLiteral("Red\tboiler\r\nBlue"));
    EXPECT_EQ(main.station().settings().Naziv1, QString::fromLatin1("Ko\xe8"));
    EXPECT_EQ(panelField(main, "txtCom"), QStringLiteral("3"));
    EXPECT_EQ(panelField(main, "txtNaziv"), QString::fromLatin1("Pe\xe6"));
}

// Settings files that are no files at all (a link to a device, a named pipe,
// a folder) are never waited on: the program starts on the defaults and says
// why on the status line's tooltip.
TEST_F(MainWindowTest, SettingsFilesThatAreNoFilesGiveTheDefaultsAndSayWhy)
{
    for (const NotAFile::Case &c : NotAFile::Cases) {
        // Only kinds that carry a reason are expected to be refused; the rest are left out.
        if (QByteArray(c.reason).isEmpty())
            continue;
        SCOPED_TRACE(c.name);
        // A fresh context per case, so each folder holds only this kind's files.
        TestContext test;
        const std::array<const char *, 5> files = {"quenovars.ini", "quenovarsPanel1.ini",
                                                   "quenovarsMqtt.ini", "quenovarsPrinter.ini",
                                                   "quenovarsAutoPrint.ini"};
        for (const char *name : files)
            ASSERT_TRUE(NotAFile::make(c.kind, test.folder.file(QLatin1String(name))));
        LoggerWindow logger(test.context);
        frmMain &main = logger.main;
        logger.load();
        EXPECT_EQ(main.station().settings().STime, 300);
        EXPECT_EQ(panelField(main, "txtCom"), QStringLiteral("1"));
        // The auto-print mark stays armed even though its file could not be read.
        EXPECT_TRUE(main.station().autoPrint().mark().isArmed());
        const QString tip = main.panel1().statusToolTip();
        for (const char *name : files)
            EXPECT_TRUE(tip.contains(QStringLiteral("%1 not used (%2)")
                                         .arg(QLatin1String(name), QLatin1String(c.reason))))
                << name << ": " << qPrintable(tip);
    }
}

TEST_F(MainWindowTest, LongSettingsFieldsAreCutToAThousandCharacters)
{
    // Well beyond 1,000 characters, and the file within the 64 KiB read of a
    // settings file.
    const QByteArray longField(20000, 'x');
    const QString cut(1000, QLatin1Char('x'));
    // Three 20000-character fields make a file near 60 KB, inside the 64 KiB read, so only the cut
    // to 1000 characters shortens them.
    m_test.folder.write(QStringLiteral("quenovars.ini"),
                        "60,\"23:55\",\"" + longField + "\"\r\n\"" + longField +
                            "\",\"B\",\"C\",\"" + longField + "\"\r\n");
    m_test.folder.write(QStringLiteral("quenovarsPanel1.ini"),
                        "\"3\",\"19200\",\"" + longField + "\",\"" + longField + "\"\r\n");
    frmMain &main = start();
    EXPECT_EQ(main.station().settings().STime, 60);
    EXPECT_EQ(main.station().settings().VremeAutoPrinta, QStringLiteral("23:55"));
    EXPECT_EQ(main.station().settings().LegendaGraf[1], cut);
    EXPECT_EQ(main.station().settings().Naziv1, cut);
    // A short field next to long ones comes through whole.
    EXPECT_EQ(main.station().settings().Naziv2, QStringLiteral("B"));
    EXPECT_EQ(main.station().settings().Naziv4, cut);
    EXPECT_EQ(main.graf1().legend(), cut);
    EXPECT_EQ(main.panel1().naziv(1), cut);
    EXPECT_EQ(panelField(main, "txtCom"), QStringLiteral("3"));
    EXPECT_EQ(panelField(main, "txtBaud"), QStringLiteral("19200"));
    EXPECT_EQ(panelField(main, "txtID"), cut);
    EXPECT_EQ(panelField(main, "txtNaziv"), cut);
}

TEST_F(MainWindowTest, SavedSettingsReadBackAsSaved)
{
    frmMain &main = start();
    BasicSettings record = main.station().settings();
    record.STime = 10;
    record.VremeAutoPrinta = QStringLiteral("23:55");
    record.LegendaGraf[1] = QStringLiteral("Probe \"A\", red\r\nProbe B, blue");
    record.Naziv1 = QStringLiteral("Kotao, \"ulaz\"");
    ASSERT_TRUE(main.saveSettings(record));
    // As the expected bytes show, double quotes in a field are written as single quotes, while
    // commas and the CR LF inside the quotes are kept; the labels not set are written as their
    // defaults.
    EXPECT_EQ(m_test.folder.read("quenovars.ini"),
              QByteArray("10,\"23:55\",\"Probe 'A', red\r\nProbe B, blue\"\r\n"
                         "\"Kotao, 'ulaz'\",\"MyLabel2:\",\"MyLabel3:\",\"MyLabel4:\"\r\n"));
    main.station().LoadSettings();
    EXPECT_EQ(main.station().settings().STime, 10);
    EXPECT_EQ(main.station().settings().Naziv2, QStringLiteral("MyLabel2:"));
    EXPECT_EQ(main.station().settings().LegendaGraf[1],
              QStringLiteral("Probe 'A', red\r\nProbe B, blue"));
    // A save that succeeds shows no message box.
    EXPECT_TRUE(m_test.boxes.asked().isEmpty());
}

TEST_F(MainWindowTest, UnwritableSettingsFileIsReportedAndTheRecordKept)
{
    frmMain &main = start();
    // A folder where the file should be: no one, root included, can write it.
    ASSERT_TRUE(QDir(m_test.folder.path()).mkdir(QStringLiteral("quenovars.ini")));
    BasicSettings record = main.station().settings();
    record.STime = 60;
    record.Naziv3 = QStringLiteral("Kept");
    // saveSettings() returns false and shows one message box, yet the record is applied in memory:
    // STime 60 arms the count at 60 - 5 = 55.
    EXPECT_FALSE(main.saveSettings(record));
    ASSERT_EQ(m_test.boxes.asked().size(), 1);
    EXPECT_TRUE(m_test.boxes.asked().first().text.contains(QStringLiteral("could not be written")));
    EXPECT_EQ(main.station().settings().STime, 60);
    // The panel shows the new label though the file was never written.
    EXPECT_EQ(main.panel1().naziv(3), QStringLiteral("Kept"));
    EXPECT_EQ(main.station().scheduler().TimerCount(), 55);
}

TEST_F(MainWindowTest, OpensWithinTheScreensFreeArea)
{
    frmMain &main = start();
    main.show();
    // availableGeometry() leaves out task bars and docks, so the whole frame must lie in the free
    // part.
    const QRect free = main.screen()->availableGeometry();
    EXPECT_TRUE(free.contains(main.frameGeometry()))
        << free.width() << "x" << free.height() << " holds " << main.frameGeometry().width() << "x"
        << main.frameGeometry().height() << " at " << main.frameGeometry().x() << ","
        << main.frameGeometry().y();
}

// A second start on the folder asks for the window: it comes out of the task
// bar and keeps its size.
TEST_F(MainWindowTest, BroughtToTheFrontShownAsLargeAsItWas)
{
    struct Case
    {
        const char *name;
        Qt::WindowStates before;
        bool shown;
        Qt::WindowStates after;
    };
    // A hidden window is shown in its normal state; a minimised one comes back in the state it had
    // before being minimised, maximised included, so its size is kept.
    const Case cases[] = {
        {"hidden", Qt::WindowNoState, false, Qt::WindowNoState},
        {"minimised", Qt::WindowMinimized, true, Qt::WindowNoState},
        {"minimised from maximised", Qt::WindowMinimized | Qt::WindowMaximized, true,
         Qt::WindowMaximized},
        {"maximised behind others", Qt::WindowMaximized, true, Qt::WindowMaximized},
    };
    frmMain &main = start();
    for (const Case &c : cases) {
        main.hide();
        main.setWindowState(c.before);
        main.setVisible(c.shown);
        main.bringToFront();
        EXPECT_TRUE(main.isVisible()) << c.name;
        // WindowActive is masked out, since activation rests with the window manager.
        EXPECT_EQ(main.windowState() & ~Qt::WindowActive, c.after) << c.name;
    }
}

TEST_F(MainWindowTest, EveryPartStaysInViewAtAnyWindowSize)
{
    frmMain &main = start();
    main.show();
    // The size the layout was drawn for, 19515 by 10650 twips, turned into pixels for this
    // window's screen.
    const QSize design = Twips::size(19515, 10650, &main);
    auto *area = main.findChild<QMdiArea *>();
    ASSERT_NE(area, nullptr);
    const char *const panelParts[] = {"FrameV01",  "FrameV02",   "FrameV03",  "FrameV04",
                                      "lblTemp1",  "lblTemp4",   "lblNaziv1", "lblNaziv4",
                                      "lblPoruka", "lblZaTimer", "lblNaziv"};
    // Inside its window and every window around it, up to the main window's
    // client area.
    auto inView = [&](const QWidget *w, const QRect &rect) {
        QRect r = rect;
        // Walks up from the widget, checking that each window holds the rectangle and moving the
        // rectangle into the parent's coordinates; a widget that is not under the MDI area runs
        // out of parents and fails.
        for (const QWidget *at = w; at != area; at = at->parentWidget()) {
            if (!at->parentWidget() || !at->rect().contains(r))
                return false;
            r.translate(at->pos());
        }
        // The rectangle, now in the area's coordinates, must lie inside the area's visible
        // viewport.
        return area->viewport()->rect().contains(r);
    };
    struct Case
    {
        const char *name;
        QSize size;
    };
    // Logical sizes of common screens at their scale factors, plus a small and a large window,
    // besides the design size.
    const Case cases[] = {
        {"design size", design},
        {"1920x1200 at scale 2", {960, 560}},
        {"1920x1200 at scale 1.5", {1280, 760}},
        {"1366x768", {1366, 720}},
        {"small", {720, 480}},
        {"large", {1900, 1150}},
    };
    int chartHeightAtDesign = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        main.resize(c.size);
        // Lets the resize and the layouts that follow it take effect before anything is measured.
        QCoreApplication::processEvents();
        ASSERT_EQ(main.size(), c.size);
        for (const char *name : panelParts) {
            const QWidget *w = main.panel1().findChild<QWidget *>(QLatin1String(name));
            ASSERT_NE(w, nullptr) << name;
            EXPECT_TRUE(inView(w, w->rect())) << name;
        }
        Graf1 &graf = main.graf1();
        for (const QWidget *w :
             {static_cast<QWidget *>(&graf.VScroll1()), static_cast<QWidget *>(&graf.HScroll1()),
              graf.findChild<QWidget *>(QStringLiteral("txtLegendaGraf"))})
            EXPECT_TRUE(inView(w, w->rect())) << qPrintable(w->objectName());
        // The chart reaches below its window by design; what it draws, the
        // plot with its time axis, must be in view.
        const QChart *chart = graf.chtGraf1().chart();
        // What the chart draws: its geometry less its margins.
        const QRect drawn = chart->geometry().marginsRemoved(chart->margins()).toRect();
        EXPECT_TRUE(inView(&graf.chtGraf1(), drawn));
        EXPECT_TRUE(drawn.contains(chart->plotArea().toRect()));
        // Below the plot there is room for at least one line of time-axis labels.
        EXPECT_GT(drawn.bottom() - chart->plotArea().bottom(),
                  QFontMetrics(graf.chtGraf1().timeAxis()->labelsFont()).height());
        // Nothing of the chart's drawing lies under the legend or the bars.
        EXPECT_LT(drawn.bottom(), graf.VScroll1().geometry().top());
        // At the design size the panel and graph windows sit where their twips place them, and the
        // chart's height there is kept for comparison with taller sizes.
        if (c.size == design) {
            // At its design size the window looks as it always has.
            EXPECT_EQ(main.panel1().parentWidget()->geometry(),
                      QRect(Twips::toPixels(50, &main), 0, Twips::toPixels(14895, &main),
                            Twips::toPixels(2250, &main)));
            EXPECT_EQ(
                graf.parentWidget()->geometry(),
                QRect(QPoint(0, Twips::toPixels(2060, &main)), Twips::size(19395, 7800, &main)));
            chartHeightAtDesign = drawn.height();
        } else if (c.size.height() > design.height()) {
            // Any window taller than the design size gives the chart more height.
            EXPECT_GT(drawn.height(), chartHeightAtDesign);
        }
    }
}

TEST_F(MainWindowTest, KeysReachTheMenusCommands)
{
    frmMain &main = start();
    main.show();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));

    // F1 is bound to Help1 and opens one help window, reached through help().
    EXPECT_EQ(main.menuAction("mnuHelpHelp1")->shortcut(), QKeySequence(Qt::Key_F1));
    QTest::keyClick(&main, Qt::Key_F1);
    QPointer<frmHelp> help = main.help();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    // Closed, it is gone; the next F1 shows a new one with the stored text.
    help->Text1().appendPlainText(QStringLiteral("an operator's note"));
    help->close();
    // Delivers pending deferred deletions now; the QPointer being null afterwards shows the closed
    // window was destroyed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(help.isNull());
    EXPECT_EQ(main.help(), nullptr);
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    QTest::keyClick(&main, Qt::Key_F1);
    ASSERT_NE(main.help(), nullptr);
    EXPECT_EQ(main.help()->text(), HelpText::Text);
    main.help()->close();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));

    // Printing asks first, as the menu item does.
    EXPECT_EQ(main.menuAction("mnuPrintGraph")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
    // Answering No lets the shortcut's question be counted without anything being printed.
    m_test.boxes.answerWith(MessageBoxes::Answer::No);
    QTest::keyClick(&main, Qt::Key_P, Qt::ControlModifier);
    ASSERT_EQ(m_test.boxes.asked().size(), 1);
    EXPECT_EQ(m_test.boxes.asked().first().text,
              QStringLiteral("Do you want to print the Graph on the screen now?"));

    // Ctrl+Q ends the program as closing the window does: sampling stops.
    ASSERT_TRUE(main.station().scheduler().isRunning());
    QTest::keyClick(&main, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(main.isVisible());
    EXPECT_FALSE(main.station().scheduler().isRunning());
}

// "Graph" / "Save as image..." reaches its command with the operator's
// legend; what it writes is the command's own test.
TEST_F(MainWindowTest, SaveAsImageSavesTheChartShown)
{
    frmMain &main = start();
    QString suggested;
    const QTemporaryDir out;
    const QString file = QDir(out.path()).filePath(QStringLiteral("day.pdf"));
    // The chooser is replaced: it records the name offered and returns a path ending in .pdf, and
    // the file written there must start as a PDF does.
    main.saveImageCommand().setFileChooser([&](const QString &name) {
        suggested = name;
        return file;
    });
    main.menuAction(QStringLiteral("mnuSaveImage"))->trigger();
    // The name offered is chart.png in the data folder.
    EXPECT_EQ(suggested, m_test.folder.file(QStringLiteral("chart.png")));
    QFile pdf(file);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.readAll().startsWith("%PDF"));
    // Saving raised no message box.
    EXPECT_TRUE(m_test.boxes.asked().isEmpty());
}

} // namespace
