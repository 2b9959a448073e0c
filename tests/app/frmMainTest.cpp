#include "app/frmMain.h"
#include "graph/Graf1.h"
#include "panel/Panel1.h"
#include "print/frmAutoPrintGraf1.h"
#include "support/QtPrinters.h"
#include "support/TestContext.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>

namespace {

class MainWindowTest : public ::testing::Test
{
protected:
    frmMain &start()
    {
        m_main = std::make_unique<frmMain>(m_test.context);
        m_main->load();
        return *m_main;
    }

    TestContext m_test;
    std::unique_ptr<frmMain> m_main;
};

TEST_F(MainWindowTest, FirstStartWithoutFilesUsesTheDefaultsAndWritesNothing)
{
    frmMain &main = start();
    EXPECT_EQ(main.windowTitle(), QStringLiteral("QuenovarS: quenovars"));
    EXPECT_EQ(main.creationOrder(), QStringList({"Graf1", "frmAutoPrintGraf1", "Panel1"}));

    EXPECT_EQ(main.settings().STime, 300);
    EXPECT_EQ(main.scheduler().TimerCount(), 295);
    EXPECT_TRUE(main.scheduler().MainTimer().isActive());
    EXPECT_EQ(main.scheduler().MainTimer().interval(), 1000);
    EXPECT_TRUE(main.settings().VremeAutoPrinta.isEmpty());
    for (int k = 1; k <= 4; ++k)
        EXPECT_EQ(main.panel1().naziv(k), QStringLiteral("MyLabel%1:").arg(k));
    const QString legend = QStringLiteral("Legend: V01=RED  V02=BLU  V03=YEL  V04=GRN");
    EXPECT_EQ(main.graf1().legend(), legend);
    EXPECT_EQ(main.printPage().legend(), legend);
    EXPECT_FALSE(main.printPage().isVisible());

    EXPECT_TRUE(m_test.folder.entries().isEmpty())
        << qPrintable(m_test.folder.entries().join(", "));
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
        {"Settings", {"Basic", "-", "Panel1", "Panel2", "Panel3", "Panel4", "-", "Printer", "-"}},
        {"Help", {"Help1"}},
        {"Timer", {"Start", "Stop"}},
        {"Graph", {"View saved", "Print Graph"}},
    };
    const QList<QAction *> menus = main.menuBar()->actions();
    ASSERT_EQ(menus.size(), 4);
    for (int m = 0; m < 4; ++m) {
        EXPECT_EQ(menus[m]->text(), QLatin1String(expected[m].menu));
        QStringList items;
        for (QAction *a : menus[m]->menu()->actions())
            items << (a->isSeparator() ? QStringLiteral("-") : a->text());
        EXPECT_EQ(items, expected[m].items);
    }
    for (const char *name :
         {"mnuPodesavanjaPanel2", "mnuPodesavanjaPanel3", "mnuPodesavanjaPanel4"})
        EXPECT_FALSE(main.menuAction(QLatin1String(name))->isEnabled()) << name;
    for (const char *name :
         {"mnuPodesavanjaOcitavanje", "mnuPodesavanjaPanel1", "mnuPodesavanjaPrintera",
          "mnuHelpHelp1", "mnuStartTimer", "mnuStopTimer", "mnuViewSaved", "mnuPrintGraph"})
        EXPECT_TRUE(main.menuAction(QLatin1String(name))->isEnabled()) << name;
}

TEST_F(MainWindowTest, TimerMenuAndBasicStopTheSchedulerPanel1DoesNot)
{
    frmMain &main = start();
    main.menuAction("mnuStopTimer")->trigger();
    EXPECT_FALSE(main.scheduler().isRunning());
    main.menuAction("mnuStartTimer")->trigger();
    EXPECT_TRUE(main.scheduler().isRunning());
    EXPECT_EQ(main.scheduler().TimerCount(), 295);
    main.menuAction("mnuPodesavanjaPanel1")->trigger();
    EXPECT_TRUE(main.scheduler().isRunning());
    main.menuAction("mnuPodesavanjaOcitavanje")->trigger();
    EXPECT_FALSE(main.scheduler().isRunning());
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
        m_main = std::make_unique<frmMain>(m_test.context);
        frmMain &main = *m_main;
        main.LoadSettings();
        EXPECT_EQ(main.settings().STime, c.sTime);
        EXPECT_EQ(main.scheduler().isRunning(), c.timerRunning);
        EXPECT_EQ(main.scheduler().TimerCount(), c.timerRunning ? c.sTime - 5 : 0);
        EXPECT_EQ(main.settings().VremeAutoPrinta, c.autoPrint);
        EXPECT_EQ(main.settings().LegendaGraf[1], c.legend);
        // Text boxes keep line breaks as LF.
        const QString shown =
            QString(c.legend).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        EXPECT_EQ(main.graf1().legend(), shown);
        EXPECT_EQ(main.printPage().legend(), shown);
        EXPECT_EQ(main.panel1().naziv(1), c.naziv1);
    }
}

TEST_F(MainWindowTest, SavedSettingsReadBackAsSaved)
{
    frmMain &main = start();
    BasicSettings record = main.settings();
    record.STime = 10;
    record.VremeAutoPrinta = QStringLiteral("23:55");
    record.LegendaGraf[1] = QStringLiteral("Probe \"A\", red\r\nProbe B, blue");
    record.Naziv1 = QStringLiteral("Kotao, \"ulaz\"");
    ASSERT_TRUE(main.saveSettings(record));
    EXPECT_EQ(m_test.folder.read("quenovars.ini"),
              QByteArray("10,\"23:55\",\"Probe 'A', red\r\nProbe B, blue\"\r\n"
                         "\"Kotao, 'ulaz'\",\"MyLabel2:\",\"MyLabel3:\",\"MyLabel4:\"\r\n"));
    main.LoadSettings();
    EXPECT_EQ(main.settings().STime, 10);
    EXPECT_EQ(main.settings().Naziv2, QStringLiteral("MyLabel2:"));
    EXPECT_EQ(main.settings().LegendaGraf[1], QStringLiteral("Probe 'A', red\r\nProbe B, blue"));
    EXPECT_TRUE(m_test.boxes.asked().isEmpty());
}

TEST_F(MainWindowTest, UnwritableSettingsFileIsReportedAndTheRecordKept)
{
    frmMain &main = start();
    // A folder where the file should be: no one, root included, can write it.
    ASSERT_TRUE(QDir(m_test.folder.path()).mkdir(QStringLiteral("quenovars.ini")));
    BasicSettings record = main.settings();
    record.STime = 60;
    record.Naziv3 = QStringLiteral("Kept");
    EXPECT_FALSE(main.saveSettings(record));
    ASSERT_EQ(m_test.boxes.asked().size(), 1);
    EXPECT_TRUE(m_test.boxes.asked().first().text.contains(QStringLiteral("could not be written")));
    EXPECT_EQ(main.settings().STime, 60);
    EXPECT_EQ(main.panel1().naziv(3), QStringLiteral("Kept"));
    EXPECT_EQ(main.scheduler().TimerCount(), 55);
}

} // namespace
