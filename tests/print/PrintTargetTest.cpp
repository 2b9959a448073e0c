/*
 * Checks how a print destination is picked and named. The order is a chosen printer, then the
 * machine's default printer, then a PDF in the print folder. The file tests also cover the PDF
 * names: date and minute, with a numbered suffix when a name is already taken. Each case calls
 * PrintTarget::choose or besideChosenFile and compares the kind, the destination path and the
 * status texts built from them.
 */
#include "print/PrintTarget.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The chosen printer is only checked against the exact names in the list; a match, or an empty
// name, wins outright.
TEST(PrintTargetTest, ChosenPrinterThenDefaultPrinterThenPdfFile)
{
    const AppPaths paths(QStringLiteral("/opt/logger"), QStringLiteral("quenovars"));
    // The seconds (59) are dropped, not rounded, so the name ends in 0907 rather than 0908.
    const QDateTime now(QDate(2024, 12, 3), QTime(9, 7, 59));
    const std::optional<PrinterChoice> none;
    const QStringList printers = {QStringLiteral("PDF"), QStringLiteral("Office")};
    // With AppPaths("/opt/logger", "quenovars") the fallback PDF lands in the program folder's
    // print folder, named 241203-0907.pdf.
    const QString pdf = QStringLiteral("/opt/logger/quenovarsPrint/241203-0907.pdf");
    struct Case
    {
        const char *name;
        std::optional<PrinterChoice> chosen;
        QStringList printers;
        QString defaultPrinter;
        PrintTarget::Kind kind;
        QString destination;
        QString done;
        QString failed;
        // True only where a chosen printer was not found; then reason() must explain it, otherwise
        // reason() is empty.
        bool reasonGiven;
    };
    // The printer "office" differs from "Office" only in case and is treated as missing. A chosen
    // file never goes to the path given: the date and minute are added to its base name.
    const Case cases[] = {
        {"chosen wins", PrinterChoice::printer("Office"), printers, "PDF",
         PrintTarget::Kind::ChosenPrinter, "Office", "Graph printed on Office",
         "Print failed: Office could not be started", false},
        {"chosen with an empty name still wins", PrinterChoice::printer(""), printers, "PDF",
         PrintTarget::Kind::ChosenPrinter, "", "Graph printed on ",
         "Print failed:  could not be started", false},
        {"chosen but gone: the default printer", PrinterChoice::printer("Lab"), printers, "PDF",
         PrintTarget::Kind::DefaultPrinter, "PDF", "Printer Lab not found: graph printed on PDF",
         "Print failed: printer Lab not found, PDF could not be started", true},
        {"chosen but gone, no printer at all: the print folder",
         PrinterChoice::printer("Lab"),
         {},
         "",
         PrintTarget::Kind::PdfFile,
         pdf,
         "Printer Lab not found: graph saved to " + pdf,
         "Print failed: printer Lab not found, " + pdf + " could not be started",
         true},
        {"names are told apart by case", PrinterChoice::printer("office"), printers, "PDF",
         PrintTarget::Kind::DefaultPrinter, "PDF", "Printer office not found: graph printed on PDF",
         "Print failed: printer office not found, PDF could not be started", true},
        {"chosen file: a file of its own beside it",
         PrinterChoice::file("/nowhere/chart.pdf"),
         {},
         "",
         PrintTarget::Kind::ChosenFile,
         "/nowhere/chart-241203-0907.pdf",
         "Graph printed on /nowhere/chart-241203-0907.pdf",
         "Print failed: /nowhere/chart-241203-0907.pdf could not be started",
         false},
        {"default printer", none, printers, "PDF", PrintTarget::Kind::DefaultPrinter, "PDF",
         "Graph printed on PDF", "Print failed: PDF could not be started", false},
        {"no printer at all",
         none,
         {},
         "",
         PrintTarget::Kind::PdfFile,
         pdf,
         "No printer: graph saved to " + pdf,
         "Print failed: " + pdf + " could not be started",
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // No folder exists under /opt/logger here, so the PdfFile cases show that choose only
        // builds the path and still expects the plain name.
        const PrintTarget target =
            PrintTarget::choose(c.chosen, c.printers, c.defaultPrinter, paths, now);
        EXPECT_EQ(target.kind, c.kind);
        EXPECT_EQ(target.destination, c.destination);
        EXPECT_EQ(target.doneText(), c.done);
        EXPECT_EQ(target.failedText(), c.failed);
        // A report says what it is where the graph would.
        QString report = c.done;
        // doneText() without an argument uses the graph wording. Both the capitalised opening and
        // the lower-case wording after "not found:" or "No printer:" must change, e.g. "Printer
        // Lab not found: report printed on PDF".
        report.replace(QStringLiteral("Graph printed"), QStringLiteral("Report printed"))
            .replace(QStringLiteral("graph "), QStringLiteral("report "));
        EXPECT_EQ(target.doneText(QStringLiteral("report")), report);
        // The tooltip says which printer is gone and what to do.
        if (c.reasonGiven) {
            // The name given in the choice, e.g. "Lab", opens the tooltip text.
            EXPECT_TRUE(target.reason().startsWith(c.chosen->name + " is no longer"))
                << qPrintable(target.reason());
            EXPECT_TRUE(target.reason().contains(QStringLiteral("Settings / Printer")));
        } else {
            EXPECT_EQ(target.reason(), QString());
        }
    }
}

TEST(PrintTargetTest, PdfFileNamedByDateAndMinute)
{
    // One second past midnight still gives minute 0000, and 23:59:59 stays on the 31st as 2359;
    // the format is yyMMdd-hhmm.
    EXPECT_EQ(PrintTarget::pdfFileName(QDateTime(QDate(2025, 1, 1), QTime(0, 0, 1))),
              QStringLiteral("250101-0000.pdf"));
    EXPECT_EQ(PrintTarget::pdfFileName(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59))),
              QStringLiteral("241231-2359.pdf"));
}

// An existing name gets "-2", "-3" and so on. The lowest free number is taken, so a gap at -2 is
// filled before -4 is used.
TEST(PrintTargetTest, PdfOfTheSameMinuteDoesNotOverwriteAnEarlierOne)
{
    const QDateTime now(QDate(2024, 12, 3), QTime(9, 7, 30));
    struct Case
    {
        const char *name;
        QStringList present; // files already in the print folder
        QString expected;
    };
    const Case cases[] = {
        {"empty folder", {}, "241203-0907.pdf"},
        {"another minute only", {"241203-0906.pdf"}, "241203-0907.pdf"},
        {"first taken", {"241203-0907.pdf"}, "241203-0907-2.pdf"},
        {"first two taken", {"241203-0907.pdf", "241203-0907-2.pdf"}, "241203-0907-3.pdf"},
        {"a gap is filled", {"241203-0907.pdf", "241203-0907-3.pdf"}, "241203-0907-2.pdf"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh temporary program folder per case, so files made by one case never count in
        // another.
        QTemporaryDir program;
        ASSERT_TRUE(program.isValid());
        const AppPaths paths(program.path(), QStringLiteral("quenovars"));
        const QDir print(paths.printFolder());
        // The print folder must exist before the files meant to block names can be made in it.
        ASSERT_TRUE(QDir().mkpath(print.path()));
        for (const QString &name : c.present) {
            QFile file(print.filePath(name));
            // Opening for writing creates an empty file, which is enough to take the name.
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        // No chosen printer and no printers at all forces the PdfFile branch, the only one that
        // searches the folder for a free name.
        const PrintTarget target = PrintTarget::choose(std::nullopt, {}, QString(), paths, now);
        EXPECT_EQ(target.kind, PrintTarget::Kind::PdfFile);
        EXPECT_EQ(target.destination, print.filePath(c.expected));
        // What was there is left alone.
        EXPECT_EQ(print.entryList(QDir::Files).size(), c.present.size());
    }
}

// The chosen file's name gets "-yyMMdd-hhmm" and a number when taken. Only a last suffix of ".pdf"
// is cut off and kept in its own capitalisation; any other suffix stays in the base name and
// ".pdf" is added. The chosen file itself and the fallback's bare date names never block a name.
TEST(PrintTargetTest, EachPrintToAChosenFileGetsItsOwnNameBesideIt)
{
    const QDateTime now(QDate(2026, 12, 13), QTime(14, 5, 10));
    struct Case
    {
        const char *name;
        QString chosen;
        QStringList present; // files already beside the chosen one
        QString expected;
    };
    const Case cases[] = {
        {"first print", "chart.pdf", {}, "chart-261213-1405.pdf"},
        {"the chosen file itself is there", "chart.pdf", {"chart.pdf"}, "chart-261213-1405.pdf"},
        {"same minute again",
         "chart.pdf",
         {"chart.pdf", "chart-261213-1405.pdf"},
         "chart-261213-1405-2.pdf"},
        {"a third in the minute",
         "chart.pdf",
         {"chart-261213-1405.pdf", "chart-261213-1405-2.pdf"},
         "chart-261213-1405-3.pdf"},
        {"another minute only", "chart.pdf", {"chart-261213-1404.pdf"}, "chart-261213-1405.pdf"},
        {"the fallback's names do not count",
         "chart.pdf",
         {"261213-1405.pdf"},
         "chart-261213-1405.pdf"},
        {"suffix in capitals is kept", "Chart.PDF", {}, "Chart-261213-1405.PDF"},
        {"dots in the name", "line.3.chart.pdf", {}, "line.3.chart-261213-1405.pdf"},
        {"no suffix", "chart", {"chart"}, "chart-261213-1405.pdf"},
        {"another suffix stays in the name", "chart.txt", {}, "chart.txt-261213-1405.pdf"},
        {"blanks and letters beyond ASCII",
         "Übersicht Halle 2.pdf",
         {},
         "Übersicht Halle 2-261213-1405.pdf"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QDir dir(folder.path());
        for (const QString &name : c.present) {
            QFile file(dir.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        // The directory of the chosen path, not the print folder, is searched for names already
        // taken.
        EXPECT_EQ(PrintTarget::besideChosenFile(dir.filePath(c.chosen), now),
                  dir.filePath(c.expected));
        EXPECT_EQ(dir.entryList(QDir::Files).size(), c.present.size());
    }
}

} // namespace
