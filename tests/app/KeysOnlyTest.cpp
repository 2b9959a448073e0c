// The program worked from the keyboard alone: each window the operator edits
// in is reached through the menus' keys, Tab moves through its fields and out
// of every text, typed keys land where the focus is, and Esc leaves it
// without saving.
#include "alarm/ui/frmAlarmSettings.h"
#include "alarm/ui/frmAlarms.h"
#include "app/frmMain.h"
#include "app/frmSettings.h"
#include "graph/ui/Graf1.h"
#include "graph/ui/GrafChart.h"
#include "help/ui/frmAbout.h"
#include "help/ui/frmHelp.h"
#include "panel/ui/Panel1.h"
#include "support/LoggerWindow.h"
#include "support/QtPrinters.h"
#include "support/TestContext.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class KeysOnlyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_test.folder.write(QStringLiteral("quenovars.ini"),
                            "120,\"23:55\",\"Line 1\"\r\n\"A\",\"B\",\"C\",\"D\"\r\n");
        m_test.folder.write(QStringLiteral("quenovarsPanel1.ini"),
                            "\"3\",\"9600\",\"\",\"Boiler\"\r\n");
        m_logger.load();
        m_main.show();
        QApplication::setActiveWindow(&m_main);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_main));
    }

    // Alt + the menu's letter, then the entry's letter, as typed.
    void menu(Qt::Key menuKey, Qt::Key entryKey)
    {
        QTest::keyClick(&m_main, menuKey, Qt::AltModifier);
        QWidget *popup = QApplication::activePopupWidget();
        ASSERT_NE(qobject_cast<QMenu *>(popup), nullptr) << "no menu opened";
        QTest::keyClick(popup, entryKey);
    }
    static QWidget *focus() { return QApplication::focusWidget(); }
    static void tab() { QTest::keyClick(focus(), Qt::Key_Tab); }
    static QString focusName() { return focus() ? focus()->objectName() : QStringLiteral("none"); }
    // What the desktop does with a window that opens.
    static bool activate(QWidget *window)
    {
        QApplication::setActiveWindow(window);
        return QTest::qWaitForWindowActive(window);
    }

    TestContext m_test;
    LoggerWindow m_logger{m_test.context};
    frmMain &m_main = m_logger.main;
};

TEST_F(KeysOnlyTest, TheBasicSettingsAreEditedFromTheKeyboardAndEscSavesNothing)
{
    ASSERT_NO_FATAL_FAILURE(menu(Qt::Key_S, Qt::Key_B));
    QPointer<frmSettings> dialog = m_main.settingsDialog();
    ASSERT_TRUE(dialog && dialog->isVisible());
    ASSERT_TRUE(activate(dialog));

    // From the legend, Tab goes through every field in order; it never types
    // a tab character into the legend.
    auto *legend = dialog->findChild<QPlainTextEdit *>(QStringLiteral("txtSetLegendaGraf"));
    legend->setFocus();
    QTest::keyClicks(focus(), QStringLiteral("x"));
    QStringList visited{focusName()};
    for (int i = 0; i < 10; ++i) {
        tab();
        visited << focusName();
    }
    EXPECT_EQ(visited, QStringList({"txtSetLegendaGraf", "txtNaziv1", "txtNaziv2", "txtNaziv3",
                                    "txtNaziv4", "txtVremeAutoPrinta", "lblSTime", "HScrollSTime",
                                    "txtUnit", "cmdCancel", "C_SaveSettings"}));
    EXPECT_FALSE(legend->toPlainText().contains(QLatin1Char('\t')));

    // The sampling time typed, and stepped on the bar with the arrow keys.
    auto *sTime = dialog->findChild<QSpinBox *>(QStringLiteral("lblSTime"));
    auto *bar = dialog->findChild<QScrollBar *>(QStringLiteral("HScrollSTime"));
    sTime->setFocus();
    sTime->selectAll();
    QTest::keyClicks(sTime, QStringLiteral("900"));
    EXPECT_EQ(bar->value(), 900);
    bar->setFocus();
    QTest::keyClick(bar, Qt::Key_Right);

    EXPECT_EQ(sTime->value(), 901);

    QTest::keyClick(focus(), Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
    EXPECT_EQ(m_main.station().settings().STime, 120);
    EXPECT_EQ(m_main.station().settings().LegendaGraf[1], QStringLiteral("Line 1"));

    // Once more, this time saved with the keys: Tab to "Save - Close", Space.
    ASSERT_NO_FATAL_FAILURE(menu(Qt::Key_S, Qt::Key_B));
    dialog = m_main.settingsDialog();
    ASSERT_TRUE(dialog && activate(dialog));
    sTime = dialog->findChild<QSpinBox *>(QStringLiteral("lblSTime"));
    sTime->setFocus();
    sTime->selectAll();
    QTest::keyClicks(sTime, QStringLiteral("30"));
    tab();
    tab();
    ASSERT_EQ(focusName(), QStringLiteral("txtUnit"));
    QTest::keyClick(focus(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(focus(), QStringLiteral("K"));
    tab();
    tab();
    ASSERT_EQ(focusName(), QStringLiteral("C_SaveSettings"));
    QTest::keyClick(focus(), Qt::Key_Space);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(m_main.station().settings().STime, 30);
    EXPECT_EQ(m_main.graf1().chtGraf1().unit(), QStringLiteral("K"));
}

TEST_F(KeysOnlyTest, ThePanelEditorTakesTheKeysAndEscPutsItsFieldsBack)
{
    ASSERT_NO_FATAL_FAILURE(menu(Qt::Key_S, Qt::Key_1));
    Panel1 &panel = m_main.panel1();
    auto *editor = panel.findChild<QWidget *>(QStringLiteral("FrameSet"));
    auto *com = panel.findChild<QLineEdit *>(QStringLiteral("txtCom"));
    ASSERT_TRUE(editor->isVisible());
    EXPECT_EQ(focus(), com);

    // What is typed replaces the port number, and goes nowhere else.
    auto *chartLegend =
        m_main.graf1().findChild<QPlainTextEdit *>(QStringLiteral("txtLegendaGraf"));
    const QString legendBefore = chartLegend->toPlainText();
    QTest::keyClicks(focus(), QStringLiteral("7"));
    EXPECT_EQ(com->text(), QStringLiteral("7"));
    tab();
    EXPECT_EQ(focusName(), QStringLiteral("txtBaud"));
    EXPECT_EQ(chartLegend->toPlainText(), legendBefore);

    QTest::keyClick(focus(), Qt::Key_Escape);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(com->text(), QStringLiteral("3"));
    EXPECT_EQ(m_test.folder.read("quenovarsPanel1.ini"),
              QByteArray("\"3\",\"9600\",\"\",\"Boiler\"\r\n"));
}

TEST_F(KeysOnlyTest, HelpAndAboutCloseWithEscAndTheChartLegendTakesNoTyping)
{
    QTest::keyClick(&m_main, Qt::Key_F1);
    QPointer<frmHelp> help = m_main.help();
    ASSERT_TRUE(help && help->isVisible());
    ASSERT_TRUE(activate(help));
    help->Text1().setFocus();
    tab();
    EXPECT_EQ(focus(), &help->Command1());
    QTest::keyClick(focus(), Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(help.isNull());

    // About, from its menu, says where the data is; Esc closes it too.
    ASSERT_TRUE(activate(&m_main));
    ASSERT_NO_FATAL_FAILURE(menu(Qt::Key_H, Qt::Key_A));
    QPointer<frmAbout> about = m_main.findChild<frmAbout *>();
    ASSERT_TRUE(about && about->isVisible());
    ASSERT_TRUE(activate(about));
    EXPECT_TRUE(about->text().contains(QDir::toNativeSeparators(m_test.folder.path())))
        << qPrintable(about->text());
    QTest::keyClick(focus(), Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(about.isNull());

    // The legend under the chart is set in "Basic"; typed into, it stays.
    auto *chartLegend =
        m_main.graf1().findChild<QPlainTextEdit *>(QStringLiteral("txtLegendaGraf"));
    chartLegend->setFocus();
    QTest::keyClicks(chartLegend, QStringLiteral("typed"));
    EXPECT_EQ(chartLegend->toPlainText(), QStringLiteral("Line 1"));
}

// The alarms' settings and their list, each reached by its menu keys and
// closed with Esc, the settings file untouched.
TEST_F(KeysOnlyTest, TheAlarmWindowsOpenFromTheirMenusAndCloseWithEsc)
{
    ASSERT_NO_FATAL_FAILURE(menu(Qt::Key_S, Qt::Key_A));
    QPointer<frmAlarmSettings> settings = m_main.alarmSettingsDialog();
    ASSERT_TRUE(settings && settings->isVisible());
    ASSERT_TRUE(activate(settings));
    EXPECT_EQ(focusName(), QStringLiteral("chkOn1"));
    QTest::keyClick(focus(), Qt::Key_Space); // a change, then Esc: nothing written
    QTest::keyClick(focus(), Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(settings.isNull());
    EXPECT_FALSE(QFileInfo::exists(m_test.folder.file(QStringLiteral("quenovarsAlarms.ini"))));

    ASSERT_TRUE(activate(&m_main));
    ASSERT_NO_FATAL_FAILURE(menu(Qt::Key_A, Qt::Key_L));
    QPointer<frmAlarms> list = m_main.alarmList();
    ASSERT_TRUE(list && list->isVisible());
    ASSERT_TRUE(activate(list));
    QTest::keyClick(focus(), Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(list.isNull());
}

} // namespace
