/*
 * Drives the program's settings dialog through Program, a fixture that writes settings and panel
 * files into a temporary folder, loads the logger and opens the dialog from its menu action. Each
 * test reads or sets the dialog's controls by object name. It then calls the save handler directly
 * or leaves the dialog another way. Last, it checks the program's record, the files on disk, the
 * panel and graph windows, and the reading scheduler. The dialog must be open before control,
 * time, sTime, sTimeBar or save are used, because each of them looks through the dialog the main
 * window currently holds.
 */
#include "app/frmSettings.h"
#include "app/frmMain.h"
#include "graph/ui/Graf1.h"
#include "panel/PanelLink.h"
#include "panel/ui/Panel1.h"
#include "print/DailyAutoPrint.h"
#include "print/ui/frmAutoPrintGraf1.h"
#include "support/LegacyEncodingScope.h"
#include "support/LoggerWindow.h"
#include "support/QtPrinters.h"
#include "support/TestContext.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A whole program in a folder of its own, with the settings dialog at hand.
struct Program : TestContext
{
    // Each file is written only when its bytes are non-empty, so Program() starts from a folder
    // with no settings files and from the program's defaults; both writes happen before
    // logger.load() reads the folder.
    explicit Program(const QByteArray &settingsFile = {}, const QByteArray &panelFile = {})
    {
        if (!settingsFile.isEmpty())
            folder.write(QStringLiteral("quenovars.ini"), settingsFile);
        if (!panelFile.isEmpty())
            folder.write(QStringLiteral("quenovarsPanel1.ini"), panelFile);
        logger.load();
    }

    frmSettings &openBasic()
    {
        // Opens the dialog as an operator does, by firing the menu action found by its object
        // name; the returned reference relies on the action leaving a dialog in settingsDialog().
        main.menuAction(QStringLiteral("mnuPodesavanjaOcitavanje"))->trigger();
        return *main.settingsDialog();
    }
    template <typename T> T *control(const char *name)
    {
        // Finds a child of the dialog held at this moment by object name and type; a wrong name or
        // type gives null.
        return main.settingsDialog()->findChild<T *>(QLatin1String(name));
    }
    QLineEdit *time() { return control<QLineEdit>("txtVremeAutoPrinta"); }
    QSpinBox *sTime() { return control<QSpinBox>("lblSTime"); }
    QScrollBar *sTimeBar() { return control<QScrollBar>("HScrollSTime"); }
    // Runs the same handler as the Save - Close button, without a mouse click.
    void save() { main.settingsDialog()->C_SaveSettings_Click(); }
    // The main window takes no input while the dialog is shown over it.
    bool mainWaitsForTheDialog() const
    {
        // All four must hold: shown, window-modal, parented to the main window, and the
        // application's active modal widget; a null dialog gives false at once.
        const frmSettings *dialog = main.settingsDialog();
        return dialog && dialog->isVisible() && dialog->windowModality() == Qt::WindowModal &&
               dialog->parentWidget() == &main && QApplication::activeModalWidget() == dialog;
    }

    LoggerWindow logger{context};
    // Declared after logger, so this reference binds to a window that is already constructed.
    frmMain &main = logger.main;
};

// First line: sampling time 120, auto-print time "23:55" and the quoted legend, whose CRLF stays
// inside the quotes; second line: the four labels A to D.
const QByteArray StoredFile = "120,\"23:55\",\"Line 1\r\nLine 2\"\r\n"
                              "\"A\",\"B\",\"C\",\"D\"\r\n";

TEST(frmSettingsTest, OpeningShowsTheStoredSettingsAndTheMainWindowWaitsForIt)
{
    Program p(StoredFile);
    frmSettings &dialog = p.openBasic();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("User settings:"));
    EXPECT_TRUE(p.mainWaitsForTheDialog());
    EXPECT_TRUE(dialog.isEnabled());
    // Sampling goes on behind the dialog.
    EXPECT_TRUE(p.main.station().scheduler().isRunning());

    EXPECT_EQ(p.control<QPlainTextEdit>("txtSetLegendaGraf")->toPlainText(),
              QStringLiteral("Line 1\nLine 2"));
    EXPECT_EQ(p.time()->text(), QStringLiteral("23:55"));
    EXPECT_EQ(p.time()->maxLength(), 5);
    // White here, with no print recorded; after setPrinted for today the mark is (255, 192, 192),
    // as a later test checks.
    EXPECT_EQ(dialog.autoPrintMarkColour(), QColor(255, 255, 255));
    EXPECT_EQ(p.sTime()->text(), QStringLiteral("120"));
    // The bar carries the stored 120 inside its range 0..7200, moving 1 per step and 60 per page.
    EXPECT_EQ(p.sTimeBar()->value(), 120);
    EXPECT_EQ(p.sTimeBar()->minimum(), 0);
    EXPECT_EQ(p.sTimeBar()->maximum(), 7200);
    EXPECT_EQ(p.sTimeBar()->singleStep(), 1);
    EXPECT_EQ(p.sTimeBar()->pageStep(), 60);
    const char *labels[] = {"txtNaziv1", "txtNaziv2", "txtNaziv3", "txtNaziv4"};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(p.control<QLineEdit>(labels[k])->text(), QString(QChar('A' + k)));

    // Moving the bar shows its value; a double click empties the time.
    p.sTimeBar()->setValue(75);
    // The spin box follows the bar at once, before any save.
    EXPECT_EQ(p.sTime()->text(), QStringLiteral("75"));
    QTest::mouseDClick(p.time(), Qt::LeftButton);
    EXPECT_TRUE(p.time()->text().isEmpty());
    // No more than five characters go in.
    QTest::keyClicks(p.time(), QStringLiteral("12:345"));
    // maxLength 5 drops the sixth typed character, so "12:345" ends as "12:34".
    EXPECT_EQ(p.time()->text(), QStringLiteral("12:34"));
}

// A label longer than its box shows its beginning, the part that names it.
TEST(frmSettingsTest, LongLabelShowsItsBeginning)
{
    Program p("120,\"\",\"\"\r\n\"Boiler flow temperature:\",\"B\",\"C\",\"D\"\r\n");
    p.openBasic();
    QLineEdit *box = p.control<QLineEdit>("txtNaziv1");
    // Guards the check below: if the label fitted its box, cursor position 0 would prove nothing
    // about which part is shown.
    ASSERT_GT(box->fontMetrics().horizontalAdvance(box->text()), box->width());
    EXPECT_EQ(box->cursorPosition(), 0);
}

TEST(frmSettingsTest, SamplingGoesOnWhileTheDialogIsOpenAndTheRecordChangesOnlyOnSave)
{
    Program p(StoredFile);
    frmSettings &dialog = p.openBasic();
    // The operator edits every field, and a whole cycle runs meanwhile.
    p.control<QPlainTextEdit>("txtSetLegendaGraf")->setPlainText(QStringLiteral("Half"));
    p.control<QLineEdit>("txtNaziv1")->setText(QStringLiteral("Hal"));
    // An incomplete time left in the field while sampling runs; it is completed before saving.
    p.time()->setText(QStringLiteral("07:0"));
    p.sTimeBar()->setValue(20);

    // The spies are attached before the ticks, so every request and every cycle end is counted.
    QSignalSpy requests(&p.main.station().scheduler(), &ReadingScheduler::requestValue);
    QSignalSpy cycles(&p.main.station().scheduler(), &ReadingScheduler::endOfCycle);
    ReadingScheduler &scheduler = p.main.station().scheduler();
    EXPECT_TRUE(scheduler.MainTimer().isActive());
    // With a stored time of 120 the counter starts at 115, five ticks before the cycle is due; the
    // other tests show the same offset (20 gives 15, 300 gives 295).
    EXPECT_EQ(scheduler.TimerCount(), 115);
    // Ticks are driven by hand so the count is exact: 115 + 13 = 128, where the cycle ends; the
    // panel keeps the 128 it reached while the scheduler's count is back to 0.
    for (int tick = 0; tick < 13; ++tick)
        scheduler.onTick();
    // V01..V04 at 120..126 of the stored sampling time, the end at 128.
    ASSERT_EQ(requests.size(), 4);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(requests.at(k).at(0).toInt(), k + 1);
    EXPECT_EQ(cycles.size(), 1);
    EXPECT_EQ(scheduler.TimerCount(), 0);
    EXPECT_EQ(p.main.panel1().counterText(), QStringLiteral("STime:120  Timer:128"));
    // The scheduler keeps the stored 120, not the bar's 20, while the dialog is unsaved.
    EXPECT_EQ(scheduler.sTime(), 120);
    // The program's record is the stored one until "Save - Close".
    EXPECT_EQ(p.main.station().settings().STime, 120);
    EXPECT_EQ(p.main.station().settings().Naziv1, QStringLiteral("A"));
    EXPECT_EQ(p.main.station().settings().LegendaGraf[1], QStringLiteral("Line 1\r\nLine 2"));
    EXPECT_EQ(p.main.station().settings().VremeAutoPrinta, QStringLiteral("23:55"));
    EXPECT_EQ(p.main.panel1().naziv(1), QStringLiteral("A"));
    EXPECT_TRUE(dialog.isVisible());

    // Completes the time so the save passes the auto-print check; with "07:0" the input error box
    // would appear and nothing would be saved.
    p.time()->setText(QStringLiteral("07:00"));
    p.save();
    // After the save, the bar's 20 and every edited text are in the record and on the panel.
    EXPECT_EQ(p.main.station().settings().STime, 20);
    EXPECT_EQ(p.main.station().settings().Naziv1, QStringLiteral("Hal"));
    EXPECT_EQ(p.main.station().settings().LegendaGraf[1], QStringLiteral("Half"));
    EXPECT_EQ(p.main.station().settings().VremeAutoPrinta, QStringLiteral("07:00"));
    EXPECT_EQ(p.main.panel1().naziv(1), QStringLiteral("Hal"));
    EXPECT_EQ(scheduler.sTime(), 20);
    EXPECT_TRUE(scheduler.isRunning());
    // Save restarts the scheduler with the new time: 20 − 5 = 15.
    EXPECT_EQ(scheduler.TimerCount(), 15);
}

TEST(frmSettingsTest, MarkupInTheSettingsFileStaysText)
{
    const QString image = QStringLiteral("<img src=/dev/zero>");
    const QString bold = QStringLiteral("<b>x</b>");
    // The markup sits in the legend and in the first two labels, so it reaches the graph, the
    // print page and the panel at start-up.
    Program p("60,\"\",\"<img src=/dev/zero>\"\r\n"
              "\"<img src=/dev/zero>\",\"<b>x</b>\",\"C\",\"D\"\r\n");
    // Each window hands back the string unchanged, with no markup parsed out of it.
    EXPECT_EQ(p.main.graf1().legend(), image);
    EXPECT_EQ(p.main.printPage().legend(), image);
    EXPECT_EQ(p.main.panel1().naziv(1), image);
    EXPECT_EQ(p.main.panel1().naziv(2), bold);

    p.openBasic();
    EXPECT_EQ(p.control<QPlainTextEdit>("txtSetLegendaGraf")->toPlainText(), image);
    EXPECT_EQ(p.control<QLineEdit>("txtNaziv1")->text(), image);
    EXPECT_EQ(p.control<QLineEdit>("txtNaziv2")->text(), bold);
    // Typed in the dialog, it is saved as typed.
    p.control<QLineEdit>("txtNaziv3")->setText(QStringLiteral("<i>C</i> & <br>"));
    p.save();
    // Only the third label changed; everything else is written back byte for byte, and the empty
    // auto-print time is still written as "".
    EXPECT_EQ(p.folder.read("quenovars.ini"),
              QByteArray("60,\"\",\"<img src=/dev/zero>\"\r\n"
                         "\"<img src=/dev/zero>\",\"<b>x</b>\",\"<i>C</i> & <br>\",\"D\"\r\n"));
    EXPECT_EQ(p.main.panel1().naziv(3), QStringLiteral("<i>C</i> & <br>"));
    // The windows that show it draw it as those characters.
    EXPECT_FALSE(p.main.graf1().grab().isNull());
    EXPECT_FALSE(p.main.panel1().grab().isNull());
}

// Files of an earlier installation in its code page: start-up reads them and
// writes none; saving the dialog, even unchanged, writes its file in UTF-8
// with the texts as read, and leaves the panel's file alone.
TEST(frmSettingsTest, SavingAfterReadingACodePageWritesUtf8)
{
    const QByteArray settings = "300,\"23:55\",\"Pe\346: pe\346 1\r\n\216abljak\"\r\n"
                                "\"\310a\350ak:\",\"\212abac:\",\"\320ur\360:\",\"Pe\346:\"\r\n";
    const QByteArray panel = "\"1\",\"9600\",\"\",\"\212abac 1:\"\r\n";
    // Declared before Program, so the code page stays set for the program's whole life, its
    // destruction included.
    const LegacyEncodingScope scope(QStringLiteral("windows-1250"));
    Program p(settings, panel);
    // The names come out decoded through the code page set above: in the panel, in its link and in
    // the graph legend.
    EXPECT_EQ(p.main.panel1().naziv(1), QStringLiteral("Čačak:"));
    EXPECT_EQ(p.main.panel1().link().settings().Naziv, QStringLiteral("Šabac 1:"));
    EXPECT_EQ(p.main.graf1().legend(), QStringLiteral("Peć: peć 1\nŽabljak"));
    // Reading alone rewrites neither file; both still match the bytes written.
    EXPECT_EQ(p.folder.read("quenovars.ini"), settings);
    EXPECT_EQ(p.folder.read("quenovarsPanel1.ini"), panel);

    p.openBasic();
    EXPECT_EQ(p.control<QLineEdit>("txtNaziv3")->text(), QStringLiteral("Đurđ:"));
    p.save();
    // The same texts, now as UTF-8 bytes, with the CRLF kept inside the quoted legend.
    EXPECT_EQ(p.folder.read("quenovars.ini"),
              QStringLiteral("300,\"23:55\",\"Peć: peć 1\r\nŽabljak\"\r\n"
                             "\"Čačak:\",\"Šabac:\",\"Đurđ:\",\"Peć:\"\r\n")
                  .toUtf8());
    EXPECT_EQ(p.main.station().settings().Naziv2, QStringLiteral("Šabac:"));
    // The panel file stays in the code page, untouched by the save.
    EXPECT_EQ(p.folder.read("quenovarsPanel1.ini"), panel);
}

TEST(frmSettingsTest, AutoPrintTimeFieldOnSave)
{
    struct Case
    {
        QString typed;
        bool inputError;
        QString saved; // when there is no input error
    };
    // Worked cases: "6:30" gains a zero as "06:30", " 9:05" loses its blank, "  " becomes empty,
    // while "24:00" and "12:60" fall just past the clock and "12" has no colon.
    const Case cases[] = {
        // Only a time of day the clock can reach; kept as "hh:mm".
        {"6:30", false, "06:30"},  {"23:55", false, "23:55"}, {"0:00", false, "00:00"},
        {" 9:05", false, "09:05"}, {"", false, ""},           {"  ", false, ""},
        {"12", true, {}},          {"7", true, {}},           {"ab:cd", true, {}},
        {"25:99", true, {}},       {"24:00", true, {}},       {"12:60", true, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(qPrintable(c.typed));
        // A fresh Program for each case, with no files, so the stored sampling time is the default
        // 300 and the second label is "MyLabel2:".
        Program p;
        frmSettings &dialog = p.openBasic();
        p.time()->setText(c.typed);
        // A label edit next to the time shows whether the save applied anything at all.
        p.control<QLineEdit>("txtNaziv2")->setText(QStringLiteral("Kotao"));
        p.save();
        if (c.inputError) {
            // Exactly one message box is asked for; its recorded title, text, icon and buttons are
            // checked.
            ASSERT_EQ(p.boxes.asked().size(), 1);
            const MessageBoxes::Request &box = p.boxes.asked().first();
            EXPECT_EQ(box.title, QStringLiteral("Input error!"));
            EXPECT_EQ(box.text, QStringLiteral("Enter time in 24-hour format (HH:MM) or blank if "
                                               "you don't want to print!\r\n"
                                               "Examples: 00:30 09:00 15:30 23:55 etc."));
            EXPECT_EQ(box.icon, MessageBoxes::Icon::Exclamation);
            EXPECT_EQ(box.buttons, MessageBoxes::Buttons::Ok);
            // Nothing saved, nothing applied, the dialog still open.
            EXPECT_TRUE(p.folder.entries().isEmpty());
            EXPECT_EQ(p.main.station().settings().Naziv2, QStringLiteral("MyLabel2:"));
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_TRUE(p.mainWaitsForTheDialog());
            // The field still holds the rejected text.
            EXPECT_EQ(p.time()->text(), c.typed);
            continue;
        }
        EXPECT_TRUE(p.boxes.asked().isEmpty());
        // The field itself shows the normalised time after saving.
        EXPECT_EQ(p.time()->text(), c.saved);
        EXPECT_EQ(p.main.station().settings().VremeAutoPrinta, c.saved);
        EXPECT_EQ(p.main.station().settings().Naziv2, QStringLiteral("Kotao"));
        // The file starts with the default 300 and the quoted time, for example 300,"06:30", or
        // 300,"", for a blank.
        EXPECT_TRUE(p.folder.read("quenovars.ini").startsWith("300,\"" + c.saved.toUtf8() + "\","));
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_TRUE(p.main.isEnabled());
        EXPECT_FALSE(p.mainWaitsForTheDialog());
        // Saving re-read the file and started sampling again, 5 s away.
        EXPECT_TRUE(p.main.station().scheduler().isRunning());
        // 300 − 5 = 295.
        EXPECT_EQ(p.main.station().scheduler().TimerCount(), 295);
    }
}

TEST(frmSettingsTest, LegendLineBreaksAreSavedAsCrLf)
{
    Program p;
    p.openBasic();
    p.control<QPlainTextEdit>("txtSetLegendaGraf")
        ->setPlainText(QStringLiteral("Red: boiler\nBlue: room"));
    p.save();
    // QPlainTextEdit gives LF; saving turns each LF into CRLF, both in the record and inside the
    // quoted field of the file.
    EXPECT_EQ(p.main.station().settings().LegendaGraf[1],
              QStringLiteral("Red: boiler\r\nBlue: room"));
    EXPECT_TRUE(p.folder.read("quenovars.ini").contains("\"Red: boiler\r\nBlue: room\""));
}

TEST(frmSettingsTest, SamplingTimeBelowTenIsRaisedToTen)
{
    Program p;
    p.openBasic();
    // 5 lies within the bar's range 0..7200, so the bar can carry it to the save.
    p.sTimeBar()->setValue(5);
    p.save();
    // Raised to 10 on save and shown back in both controls; the restarted counter is 10 − 5 = 5.
    EXPECT_EQ(p.main.station().settings().STime, 10);
    EXPECT_EQ(p.sTime()->text(), QStringLiteral("10"));
    EXPECT_EQ(p.sTimeBar()->value(), 10);
    EXPECT_TRUE(p.folder.read("quenovars.ini").startsWith("10,"));
    EXPECT_TRUE(p.main.station().scheduler().isRunning());
    EXPECT_EQ(p.main.station().scheduler().TimerCount(), 5);
}

TEST(frmSettingsTest, SamplingTimeZeroStopsSamplingUntilTheDialogIsClosedThroughItsFrame)
{
    Program p;
    p.openBasic();
    p.sTimeBar()->setValue(0);
    p.save();
    // Zero is kept as is, not raised to 10, and it stops the scheduler; the counter stays at the
    // 295 set at start-up.
    EXPECT_EQ(p.main.station().settings().STime, 0);
    EXPECT_FALSE(p.main.station().scheduler().isRunning());
    EXPECT_EQ(p.main.station().scheduler().TimerCount(), 295);

    // Opened again: the same dialog as it was, and the main window waits for
    // it again.
    frmSettings &again = p.openBasic();
    EXPECT_TRUE(again.isVisible());
    EXPECT_TRUE(p.mainWaitsForTheDialog());
    EXPECT_EQ(p.sTime()->text(), QStringLiteral("0"));

    // Closed through the frame: sampling runs anyway, the counter where it
    // was, and the dialog is gone.
    p.main.station().autoPrint().setPrinted(p.clock.now().date());
    EXPECT_EQ(again.autoPrintMarkColour(), QColor(255, 192, 192));
    // Closing through the frame restarts sampling without resetting the counter, and the main
    // window drops its dialog pointer.
    again.close();
    EXPECT_TRUE(p.main.station().scheduler().isRunning());
    EXPECT_EQ(p.main.station().scheduler().TimerCount(), 295);
    EXPECT_TRUE(p.main.isEnabled());
    EXPECT_EQ(p.main.settingsDialog(), nullptr);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // A new dialog shows the stored settings and a white mark.
    frmSettings &fresh = p.openBasic();
    EXPECT_TRUE(p.mainWaitsForTheDialog());
    // Closing re-armed the auto-print mark, so the new dialog's mark is white again.
    EXPECT_TRUE(p.main.station().autoPrint().mark().isArmed());
    EXPECT_EQ(fresh.autoPrintMarkColour(), QColor(255, 255, 255));
}

// Esc leaves the dialog as its frame's close button does; Enter in a field
// saves nothing.
TEST(frmSettingsTest, EscLeavesAsTheFrameDoesAndEnterSavesNothing)
{
    Program p;
    // Sampling is stopped first, so the checks after Esc show that leaving the dialog starts it
    // again.
    p.main.menuAction(QStringLiteral("mnuStopTimer"))->trigger();
    // Today's print is recorded so that Esc can be seen re-arming the mark.
    p.main.station().autoPrint().setPrinted(p.clock.now().date());
    QPointer<frmSettings> dialog = &p.openBasic();
    p.time()->setText(QStringLiteral("07:00"));
    // Return in the time field neither saves nor closes: the record stays empty and no settings
    // file appears.
    QTest::keyClick(p.time(), Qt::Key_Return);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(p.main.station().settings().VremeAutoPrinta, QString());
    EXPECT_FALSE(QFileInfo::exists(p.folder.file(QStringLiteral("quenovars.ini"))));

    QTest::keyClick(dialog, Qt::Key_Escape);
    // The dialog is deleted later, so deferred deletions are run before the QPointer is checked
    // for null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
    EXPECT_EQ(p.main.settingsDialog(), nullptr);
    EXPECT_TRUE(p.main.station().scheduler().isRunning());
    EXPECT_TRUE(p.main.station().autoPrint().mark().isArmed());
    EXPECT_EQ(p.main.station().settings().VremeAutoPrinta, QString());
    EXPECT_FALSE(QFileInfo::exists(p.folder.file(QStringLiteral("quenovars.ini"))));
}

TEST(frmSettingsTest, StoredSamplingTimeOutsideTheBarsRange)
{
    struct Case
    {
        QByteArray stored;
        QString label;
        int bar;
        bool runsAfterSave;
    };
    // 9000 is above the bar's maximum of 7200 and -5 is below its 0; the label shows the stored
    // number while the bar is clamped.
    const Case cases[] = {
        {"9000", "9000", 7200, true},
        {"-5", "-5", 0, false},
        {"7200", "7200", 7200, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored.constData());
        Program p(c.stored + ",\"\",\"L\"\r\n\"A\",\"B\",\"C\",\"D\"\r\n");
        p.openBasic();
        EXPECT_EQ(p.sTime()->text(), c.label);
        EXPECT_EQ(p.sTimeBar()->value(), c.bar);
        // Saved untouched, the stored number stays.
        p.save();
        EXPECT_EQ(QString::number(p.main.station().settings().STime), c.label);
        // -5 is kept and leaves sampling stopped; 9000 and 7200 run.
        EXPECT_EQ(p.main.station().scheduler().isRunning(), c.runsAfterSave);
    }
    // Moving the bar takes its value instead.
    Program p("9000,\"\",\"L\"\r\n\"A\",\"B\",\"C\",\"D\"\r\n");
    p.openBasic();
    // Any move of the bar replaces the stored 9000 with the bar's value.
    p.sTimeBar()->setValue(600);
    p.save();
    EXPECT_EQ(p.main.station().settings().STime, 600);
}

} // namespace
