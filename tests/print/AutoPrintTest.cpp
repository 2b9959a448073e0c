/*
 * Runs the whole main window with its printers replaced by one that writes PDF files, and ends
 * measuring cycles at chosen times. This checks the daily auto-print through the user interface.
 * The set time comes from the saved settings, and the mark lives in the settings dialog, white
 * while armed and pink once printed. The outcome is shown on the panel's status line, and the
 * dialog is made on demand and stays hidden while it serves the print.
 */
#include "PdfPrinterSource.h"
#include "app/frmMain.h"
#include "app/frmSettings.h"
#include "panel/Panel1.h"
#include "print/PrintCommands.h"
#include "print/frmAutoPrintGraf1.h"
#include "support/QtPrinters.h"
#include "support/TestContext.h"

#include <QAction>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QDate Today(2024, 12, 3);
const QColor White(255, 255, 255);
const QColor Pink(255, 192, 192);

// The whole program, printing into PDF files, with the end of a measuring
// cycle at hand.
struct Program : TestContext
{
    // After load(), the printer source is swapped for PDF output in out under the printer name
    // Office. The raw pointer is taken before ownership moves, so made() can still be read
    // afterwards.
    Program()
    {
        main.load();
        auto printers = std::make_unique<PdfPrinterSource>(out.path(), QStringLiteral("Office"));
        source = printers.get();
        main.printCommands().setPrinterSource(std::move(printers));
    }

    // As saved in the "Basic" dialog.
    void setAutoPrintTime(const QString &hhmm)
    {
        // Changes only the auto-print time on a copy of the current settings and saves it the way
        // the dialog does.
        BasicSettings record = main.settings();
        record.VremeAutoPrinta = hhmm;
        main.saveSettings(record);
    }

    void endOfCycleAt(const QDateTime &at)
    {
        // The clock is set before the tick so that the check reads this time.
        clock.set(at);
        ReadingScheduler &scheduler = main.scheduler();
        // Puts the count past sTime() so that one onTick ends the cycle; the count back at 0
        // confirms it did.
        scheduler.setTimerCount(qint16(scheduler.sTime() + 7));
        scheduler.onTick();
        EXPECT_EQ(scheduler.TimerCount(), 0);
    }

    // Declared before main, so the folder is made first and removed only after the window that
    // prints into it.
    QTemporaryDir out;
    frmMain main{context};
    PdfPrinterSource *source = nullptr;
};

TEST(AutoPrintTest, PrintsOnceTheSetTimeIsReachedAndTheMarkIsWhite)
{
    // Says whether a settings dialog exists before the cycle and which day its mark holds; Armed
    // makes the dialog and leaves it white.
    enum class Mark
    {
        NoDialog,
        Armed,
        PrintedToday,
        PrintedYesterday
    };
    struct Case
    {
        const char *name;
        QString set;
        Mark mark;
        QTime at;
        bool prints;
    };
    const Case cases[] = {
        {"first cycle after the set minute", "23:55", Mark::NoDialog, QTime(23, 55, 40), true},
        {"a cycle before it", "23:55", Mark::NoDialog, QTime(23, 54, 59), false},
        {"last minute of the day", "23:59", Mark::NoDialog, QTime(23, 59, 30), true},
        {"midnight", "00:00", Mark::NoDialog, QTime(0, 0, 5), true},
        {"dialog open before, still white", "12:00", Mark::Armed, QTime(14, 0), true},
        {"already printed today", "23:55", Mark::PrintedToday, QTime(23, 58), false},
        {"printed yesterday", "23:55", Mark::PrintedYesterday, QTime(23, 56), true},
        {"printed yesterday, too early today", "23:55", Mark::PrintedYesterday, QTime(10, 0),
         false},
        {"no time set", "", Mark::NoDialog, QTime(23, 59), false},
        {"four characters", "6:30", Mark::NoDialog, QTime(23, 0), false},
        {"sorts after 23:59", "ab:cd", Mark::NoDialog, QTime(23, 59), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Program p;
        p.setAutoPrintTime(c.set);
        if (c.mark != Mark::NoDialog) {
            frmSettings &dialog = p.main.settingsDialog();
            if (c.mark == Mark::PrintedToday)
                dialog.setAutoPrintPrinted(Today);
            if (c.mark == Mark::PrintedYesterday)
                dialog.setAutoPrintPrinted(Today.addDays(-1));
            // Making the dialog disables the main window in its load step, so the window is
            // enabled again, as after normal use.
            p.main.setEnabled(true);
        }

        p.endOfCycleAt(QDateTime(Today, c.at));

        // Each print makes one PDF, so the count shows whether this cycle printed.
        EXPECT_EQ(p.source->made(), c.prints ? 1 : 0);
        EXPECT_TRUE(p.main.isEnabled());
        // The operator reads the outcome on the panel's status line.
        EXPECT_EQ(
            p.main.panel1().statusText().startsWith(QStringLiteral("Graph printed on Office")),
            c.prints)
            << qPrintable(p.main.panel1().statusText());
        frmSettings *dialog = p.main.existingSettingsDialog();
        // With no earlier dialog and no print, no dialog may be made.
        if (c.mark == Mark::NoDialog && !c.prints) {
            EXPECT_EQ(dialog, nullptr) << "created without need";
            continue;
        }
        ASSERT_NE(dialog, nullptr);
        EXPECT_FALSE(dialog->isVisible());
        // Printed today in either case, or armed again for a later print.
        const bool printedToday = c.prints || c.mark == Mark::PrintedToday;
        // Pink goes with printed today and white with armed.
        EXPECT_EQ(dialog->autoPrintArmed(), !printedToday);
        EXPECT_EQ(dialog->autoPrintMarkColour(), printedToday ? Pink : White);
    }
}

TEST(AutoPrintTest, OncePerDayAndAgainAfterTheDialogIsClosedThroughItsFrame)
{
    Program p;
    p.setAutoPrintTime(QStringLiteral("23:55"));

    // During the first print the dialog that holds the mark has just been
    // made, hidden, and its load step has disabled the main window.
    int printing = 0;
    bool disabledWhilePrinting = false;
    bool dialogHiddenWhilePrinting = false;
    // The hook runs during each print, but only the first call records, at the moment the dialog
    // has just been made.
    p.waiter.setDuring([&] {
        if (printing++ > 0)
            return;
        disabledWhilePrinting = !p.main.isEnabled();
        frmSettings *dialog = p.main.existingSettingsDialog();
        dialogHiddenWhilePrinting = dialog && !dialog->isVisible();
    });

    struct Step
    {
        int day;
        QTime at;
        int printsSoFar;
    };
    // Once per day: a second cycle after 23:55 on the same day does not print, and a new day waits
    // for the set time again.
    const Step days[] = {
        {0, QTime(23, 50), 0},     {0, QTime(23, 55, 40), 1}, {0, QTime(23, 58), 1},
        {1, QTime(0, 3), 1},       {1, QTime(23, 54), 1},     {1, QTime(23, 55, 10), 2},
        {1, QTime(23, 59, 30), 2}, {2, QTime(23, 56), 3},
    };
    for (const Step &step : days) {
        p.endOfCycleAt(QDateTime(Today.addDays(step.day), step.at));
        EXPECT_EQ(p.source->made(), step.printsSoFar)
            << "day " << step.day << " " << qPrintable(step.at.toString());
    }
    EXPECT_TRUE(disabledWhilePrinting);
    EXPECT_TRUE(dialogHiddenWhilePrinting);
    EXPECT_TRUE(p.main.isEnabled());
    EXPECT_FALSE(p.main.printPage().isVisible());

    // The operator opens the dialog (pink), closes it through its frame: the
    // next dialog is white and the next cycle prints again the same day.
    p.main.menuAction(QStringLiteral("mnuPodesavanjaOcitavanje"))->trigger();
    EXPECT_EQ(p.main.existingSettingsDialog()->autoPrintMarkColour(), Pink);
    p.main.existingSettingsDialog()->close();
    p.endOfCycleAt(QDateTime(Today.addDays(2), QTime(23, 58)));
    EXPECT_EQ(p.source->made(), 4);
    p.endOfCycleAt(QDateTime(Today.addDays(2), QTime(23, 59)));
    EXPECT_EQ(p.source->made(), 4);
}

} // namespace
