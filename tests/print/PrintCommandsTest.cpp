/*
 * Tests PrintCommands, which shows the chart page for a timed wait, prints it through a
 * PrinterSource and reports each outcome on a StatusLine. The fixture builds the page through a
 * callback that counts requests and plugs in a PdfPrinterSource that writes into a temporary
 * folder. It also records every text the status line shows, together with whether it was green.
 * The tests cover a named printer and the fallback to dated PDFs in the program's print folder.
 * They also cover the hidden part file, failure reports, the yes/no question of a manual print,
 * the printer dialog and its choice kept in quenovarsPrinter.ini, and how a later start takes that
 * choice up. Checks on PDF content need the poppler tools and are skipped outside CI.
 */
#include "print/ui/PrintCommands.h"
#include "PdfFile.h"
#include "PdfPrinterSource.h"
#include "core/StatusLine.h"
#include "graph/ui/GrafChart.h"
#include "print/DailyAutoPrint.h"
#include "print/ui/frmAutoPrintGraf1.h"
#include "support/GrafTables.h"
#include "support/QtPrinters.h"
#include "support/TestContext.h"
#include "ui/Twips.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Pdf checks need the poppler tools: always there in CI, skipped elsewhere.
#define REQUIRE_PDF_TOOLS()                                                                        \
    do {                                                                                           \
        if (!PdfFile::toolsPresent()) {                                                            \
            if (qEnvironmentVariable("CI") == QLatin1String("true"))                               \
                FAIL() << "pdftotext, pdfimages and pdfinfo are needed (poppler-utils)";           \
            GTEST_SKIP() << "poppler-utils is not installed";                                      \
        }                                                                                          \
    } while (false)

// The dialog's kept choice is read from and written to this file in the program folder.
const QString ChoiceFile = QStringLiteral("quenovarsPrinter.ini");

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file gives an empty array, so a comparison with it fails instead of
    // throwing.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

GrafData dayTable()
{
    // Three records and the empty last slot, as a loaded day file gives them.
    GrafData table;
    // Record r gets the values 23+r, 26+r, 29+r and 32+r; for example, 09:00 (r = 1) gets 24, 27,
    // 30 and 33.
    const char *times[] = {"08:55", "09:00", "09:05"};
    for (int r = 0; r < 3; ++r)
        GrafTables::append(table, QString::fromLatin1(times[r]),
                           {20.0 + r + 3, 20.0 + r + 6, 20.0 + r + 9, 20.0 + r + 12});
    // Three records plus one more slot gives the empty last slot.
    table.resizeSlots(4);
    return table;
}

class PrintCommandsTest : public ::testing::Test
{
protected:
    PrintCommandsTest()
    {
        m_page.setLegend(QStringLiteral("Legend: V01=RED  V02=BLU  V03=YEL  V04=GRN"));
        m_page.setTable(dayTable(), 4);
        m_page.setFileLine(QStringLiteral("/opt/logger/quenovarsLog/241203.txt"));
        useSource(QStringLiteral("Office"));
        // Each outcome as the status line shows it: green when it went out,
        // red when it did not.
        QObject::connect(&m_status, &StatusLine::changed, [this](const PanelStatus &shown) {
            // ok is true only for the Receiving background, the green one; any other background
            // counts as a failure.
            m_reports.append({shown.text, shown.background == PanelStatus::Receiving});
        });
    }

    // Each call replaces the source. m_source points into the object that m_commands now owns, so
    // it stays valid until the next call. An empty folder means m_out.
    PdfPrinterSource &useSource(const QString &defaultPrinter, const QString &folder = {})
    {
        auto source = std::make_unique<PdfPrinterSource>(folder.isEmpty() ? m_out.path() : folder,
                                                         defaultPrinter);
        m_source = source.get();
        m_commands.setPrinterSource(std::move(source));
        return *m_source;
    }

    struct Report
    {
        QString text;
        bool ok;
    };

    // The fixed time 03.12.2024 09:07:30 gives the heading's minute and the fallback file name
    // 241203-0907.
    TestContext m_test{QDateTime(QDate(2024, 12, 3), QTime(9, 7, 30))};
    QTemporaryDir m_out;
    frmAutoPrintGraf1 m_page{m_test.context};
    int m_pageRequests = 0;
    StatusLine m_status;
    // m_commands is declared after m_test, m_page and m_status, so everything it refers to is
    // built first. The page is fetched through this callback, so m_pageRequests shows whether a
    // print got as far as asking for the page.
    PrintCommands m_commands{m_test.context, m_status, [this]() -> frmAutoPrintGraf1 & {
                                 ++m_pageRequests;
                                 return m_page;
                             }};
    PdfPrinterSource *m_source = nullptr;
    QList<Report> m_reports;
};

TEST_F(PrintCommandsTest, PageIsShownForASecondThenPrintedAsLinesAndText)
{
    bool shownWhileWaiting = false;
    // This runs inside the wait, while the page is on screen.
    m_test.waiter.setDuring([this, &shownWhileWaiting] {
        // The page must be visible but disabled, so the operator cannot change it while it waits
        // to be printed.
        shownWhileWaiting = m_page.isVisible() && !m_page.isEnabled();
        EXPECT_EQ(m_page.heading(),
                  QStringLiteral(" Quenovar-Printing date/time: 03.12.2024 09:07"));
    });
    ASSERT_TRUE(m_commands.C_PrintGraf());

    EXPECT_TRUE(shownWhileWaiting);
    EXPECT_EQ(m_test.waiter.waits(), 1);
    // Exactly one wait, of one second.
    EXPECT_EQ(m_test.waiter.total(), std::chrono::milliseconds(1000));
    EXPECT_FALSE(m_page.isVisible());
    // The source numbers the printers it makes, and this print made the first one.
    const QString pdf = m_source->pathOf(QStringLiteral("Office"), 1);
    ASSERT_EQ(m_reports.size(), 1);
    EXPECT_EQ(m_reports[0].text, QStringLiteral("Graph printed on Office"));
    EXPECT_TRUE(m_reports[0].ok);
    ASSERT_TRUE(QFileInfo(pdf).size() > 0);

    REQUIRE_PDF_TOOLS();
    const QString text = PdfFile::text(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Quenovar-Printing date/time: 03.12.2024 09:07")))
        << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("File:/opt/logger/quenovarsLog/241203.txt")));
    // The text tool folds runs of blanks.
    EXPECT_TRUE(
        text.simplified().contains(QStringLiteral("Legend: V01=RED V02=BLU V03=YEL V04=GRN")));
    // The chart's own labels are text on the paper, not pixels of a picture.
    EXPECT_TRUE(text.contains(QStringLiteral("09:00")));
    // No raster images means the chart went onto the paper as lines and text.
    EXPECT_EQ(PdfFile::images(pdf), 0);
    // Without a dialog choice the page comes out landscape.
    EXPECT_EQ(PdfFile::landscape(pdf), std::optional<bool>(true));
}

TEST_F(PrintCommandsTest, WithoutAnyPrinterThePageGoesToAPdfInThePrintFolder)
{
    // An empty default and no others means the machine has no printer at all.
    useSource(QString());
    ASSERT_TRUE(m_commands.C_PrintGraf());
    // The fallback goes into the program's quenovarsPrint folder, named by date and minute:
    // 03.12.2024 09:07 gives 241203-0907.
    const QString pdf = m_test.folder.file(QStringLiteral("quenovarsPrint/241203-0907.pdf"));
    EXPECT_GT(QFileInfo(pdf).size(), 0);
    ASSERT_EQ(m_reports.size(), 1);
    EXPECT_EQ(m_reports[0].text, QStringLiteral("No printer: graph saved to ") + pdf);
    EXPECT_TRUE(m_reports[0].ok);

    // A second print in the same minute goes beside the first.
    const QByteArray first = m_test.folder.read(QStringLiteral("quenovarsPrint/241203-0907.pdf"));
    // Twenty seconds later is still 09:07, so the name is taken. The second print gets "-2", and
    // the first file is left as it was.
    m_test.clock.set(QDateTime(QDate(2024, 12, 3), QTime(9, 7, 50)));
    ASSERT_TRUE(m_commands.C_PrintGraf());
    const QString second = m_test.folder.file(QStringLiteral("quenovarsPrint/241203-0907-2.pdf"));
    EXPECT_GT(QFileInfo(second).size(), 0);
    EXPECT_EQ(m_test.folder.read(QStringLiteral("quenovarsPrint/241203-0907.pdf")), first);
    ASSERT_EQ(m_reports.size(), 2);
    EXPECT_EQ(m_reports[1].text, QStringLiteral("No printer: graph saved to ") + second);

    REQUIRE_PDF_TOOLS();
    EXPECT_TRUE(PdfFile::text(pdf).contains(QStringLiteral("03.12.2024 09:07")));
    EXPECT_EQ(PdfFile::landscape(pdf), std::optional<bool>(true));
}

// The PDF is written under a hidden name and takes its own once whole; what a
// print killed part-way left under that name is no print and no clash.
TEST(PrintCommandsPartTest, APdfTakesItsNameOnlyWhole)
{
    // The part name is the target's name with a leading dot and ".part" added.
    const QString part = QStringLiteral(".241203-0907.pdf.part");
    struct Case
    {
        const char *name;
        // A directory under the part's name keeps the part from being opened for writing.
        bool folderInThePartsPlace; // else an empty part from a killed print
        bool printed;
        QStringList after; // the print folder, hidden entries too
    };
    const Case cases[] = {
        {"an empty part from a killed print", false, true, {"241203-0907.pdf"}},
        {"a part that cannot be written", true, false, {part}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestContext test{QDateTime(QDate(2024, 12, 3), QTime(9, 7, 30))};
        frmAutoPrintGraf1 page{test.context};
        page.setTable(dayTable(), 4);
        StatusLine status;
        PrintCommands commands{test.context, status,
                               [&page]() -> frmAutoPrintGraf1 & { return page; }};
        QTemporaryDir out;
        // An empty default with no others sends the print to the print folder.
        commands.setPrinterSource(std::make_unique<PdfPrinterSource>(out.path(), QString()));
        const QDir folder(test.context.paths.printFolder());
        ASSERT_TRUE(QDir().mkpath(folder.path()));
        if (c.folderInThePartsPlace)
            ASSERT_TRUE(folder.mkdir(part));
        else
            ASSERT_TRUE(QFile(folder.filePath(part)).open(QIODevice::WriteOnly));

        EXPECT_EQ(commands.C_PrintGraf(), c.printed);
        // When the print fails, the blocking directory stays and no PDF appears; when it succeeds,
        // the empty leftover is gone and only the PDF remains.
        EXPECT_EQ(folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  c.after);
        if (c.printed) {
            EXPECT_GT(QFileInfo(folder.filePath(QStringLiteral("241203-0907.pdf"))).size(), 0);
        }
        // The failure text names the target file, not the hidden part.
        EXPECT_EQ(status.shownStatus().text,
                  c.printed ? QStringLiteral("No printer: graph saved to ") +
                                  folder.filePath(QStringLiteral("241203-0907.pdf"))
                            : QStringLiteral("Print failed: ") +
                                  folder.filePath(QStringLiteral("241203-0907.pdf")) +
                                  QStringLiteral(" could not be started"));
    }
}

TEST_F(PrintCommandsTest, PrinterThatCannotStartIsReportedAndTheNextPrintWorks)
{
    // The folder does not exist, so this printer's PDF cannot be started.
    useSource(QStringLiteral("Broken"), m_out.filePath(QStringLiteral("no/such/folder")));
    EXPECT_FALSE(m_commands.C_PrintGraf());
    EXPECT_FALSE(m_page.isVisible());
    ASSERT_EQ(m_reports.size(), 1);
    // The failure is reported by the printer's name, red, and the page is hidden again.
    EXPECT_EQ(m_reports[0].text, QStringLiteral("Print failed: Broken could not be started"));
    EXPECT_FALSE(m_reports[0].ok);

    // A fresh source starts its numbering again, so the file is Office-1.
    useSource(QStringLiteral("Office"));
    EXPECT_TRUE(m_commands.C_PrintGraf());
    EXPECT_TRUE(QFileInfo::exists(m_source->pathOf(QStringLiteral("Office"), 1)));
}

TEST_F(PrintCommandsTest, ManualPrintAsksFirst)
{
    m_test.boxes.answerWith(MessageBoxes::Answer::No);
    m_commands.manualPrint();
    ASSERT_EQ(m_test.boxes.asked().size(), 1);
    const MessageBoxes::Request &question = m_test.boxes.asked().first();
    EXPECT_EQ(question.text, QStringLiteral("Do you want to print the Graph on the screen now?"));
    EXPECT_EQ(question.title, QStringLiteral("Quenovar MsgBox:"));
    EXPECT_EQ(question.icon, MessageBoxes::Icon::Question);
    EXPECT_EQ(question.buttons, MessageBoxes::Buttons::YesNo);
    // No is the default answer, so simply confirming the box prints nothing.
    EXPECT_EQ(question.defaultAnswer, MessageBoxes::Answer::No);
    // No: nothing shown, nothing printed.
    EXPECT_EQ(m_pageRequests, 0);
    EXPECT_EQ(m_test.waiter.waits(), 0);
    EXPECT_EQ(m_source->made(), 0);
    EXPECT_TRUE(m_reports.isEmpty());

    m_test.boxes.answerWith(MessageBoxes::Answer::Yes);
    m_commands.manualPrint();
    EXPECT_EQ(m_source->made(), 1);
    ASSERT_EQ(m_reports.size(), 1);
    EXPECT_TRUE(m_reports[0].ok);
}

TEST_F(PrintCommandsTest, PrinterDialogChoiceIsUsedByTheFollowingPrints)
{
    // Cancel: nothing chosen or kept, prints stay on the default printer.
    m_commands.printerDialog(nullptr);
    EXPECT_EQ(m_source->dialogs(), 1);
    EXPECT_EQ(m_commands.chosenPrinter(), nullptr);
    // Cancel writes nothing into the program folder, not even the choice file.
    EXPECT_TRUE(m_test.folder.entries().isEmpty());
    ASSERT_TRUE(m_commands.C_PrintGraf());
    EXPECT_EQ(m_reports.last().text, QStringLiteral("Graph printed on Office"));

    // The operator picks a file, where a page of earlier days is, and
    // portrait paper.
    const QString chosen = m_out.filePath(QStringLiteral("chart.pdf"));
    {
        QFile earlier(chosen);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier page");
    }
    // The operator first sees the landscape layout the print will use, then picks a file and
    // portrait paper.
    m_source->setOperator([&chosen](QPrinter &printer) {
        EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
        printer.setOutputFileName(chosen);
        printer.setPageOrientation(QPageLayout::Portrait);
        return true;
    });
    m_commands.printerDialog(nullptr);
    ASSERT_NE(m_commands.chosenPrinter(), nullptr);
    // A chosen file is kept as a quoted file= entry under [printer].
    EXPECT_EQ(m_test.folder.read(ChoiceFile), "[printer]\nfile=\"" + chosen.toUtf8() + "\"\n");

    // Each print goes into a file of its own beside the chosen one.
    const QString beside[] = {m_out.filePath(QStringLiteral("chart-241203-0907.pdf")),
                              m_out.filePath(QStringLiteral("chart-241203-0907-2.pdf"))};
    for (const QString &expected : beside) {
        ASSERT_TRUE(m_commands.C_PrintGraf());
        EXPECT_EQ(m_reports.last().text, QStringLiteral("Graph printed on ") + expected);
        EXPECT_GT(QFileInfo(expected).size(), 0);
    }
    // The chosen file itself is never overwritten, even though it holds an earlier page.
    EXPECT_EQ(readFile(chosen), QByteArray("earlier page"));

    // Opened again, the dialog edits the same printer, still on the chosen
    // file; Cancel keeps it.
    m_source->setOperator([](QPrinter &) { return false; });
    m_commands.printerDialog(nullptr);
    // The dialog is handed the very QPrinter that chosenPrinter holds, not a new one.
    EXPECT_EQ(m_source->lastChosen(), m_commands.chosenPrinter());
    EXPECT_EQ(m_commands.chosenPrinter()->outputFileName(), chosen);

    REQUIRE_PDF_TOOLS();
    // The portrait orientation picked in the dialog carries over to the prints.
    EXPECT_EQ(PdfFile::landscape(beside[1]), std::optional<bool>(false));
}

TEST_F(PrintCommandsTest, AChoiceThatCannotBeKeptIsReportedAndStillUsed)
{
    // A folder where the file should be: no one, root included, can write it.
    ASSERT_TRUE(QDir(m_test.folder.path()).mkdir(ChoiceFile));
    const QString chosen = m_out.filePath(QStringLiteral("chart.pdf"));
    m_source->setOperator([&chosen](QPrinter &printer) {
        printer.setOutputFileName(chosen);
        return true;
    });
    m_commands.printerDialog(nullptr);
    ASSERT_EQ(m_reports.size(), 1);
    EXPECT_EQ(m_reports[0].text,
              QStringLiteral("Printer choice not saved: a restart will forget it"));
    EXPECT_FALSE(m_reports[0].ok);
    // The tooltip starts with the choice file's native path, so the operator can see where it
    // failed.
    EXPECT_TRUE(m_status.shownStatus().toolTip.startsWith(
        QDir::toNativeSeparators(m_test.folder.file(ChoiceFile))));

    ASSERT_TRUE(m_commands.C_PrintGraf());
    const QString beside = m_out.filePath(QStringLiteral("chart-241203-0907.pdf"));
    EXPECT_EQ(m_reports.last().text, QStringLiteral("Graph printed on ") + beside);
    EXPECT_GT(QFileInfo(beside).size(), 0);
    // Even though the choice could not be kept, prints still go beside the chosen file, never into
    // it.
    EXPECT_FALSE(QFileInfo::exists(chosen));
}

TEST_F(PrintCommandsTest, PrintAskedForWhileThePageIsShownIsSkipped)
{
    bool inner = true;
    int asked = 0;
    // Only the first call starts a nested print, so the nesting stops after one level.
    m_test.waiter.setDuring([this, &inner, &asked] {
        if (asked++ == 0)
            inner = m_commands.C_PrintGraf();
    });
    EXPECT_TRUE(m_commands.C_PrintGraf());
    // The nested print is refused while the page is shown. Its red report comes first because it
    // finishes before the outer print does.
    EXPECT_FALSE(inner);
    EXPECT_EQ(m_source->made(), 1);
    ASSERT_EQ(m_reports.size(), 2);
    EXPECT_FALSE(m_reports[0].ok);
    EXPECT_TRUE(m_reports[1].ok);
}

TEST_F(PrintCommandsTest, EveryLineOfTheLegendIsOnThePaper)
{
    const QString first = QStringLiteral("V01=RED boiler supply  V02=BLU boiler return");
    const QString second = QStringLiteral("V03=YEL room  V04=GRN outside");
    m_page.setLegend(first + QLatin1Char('\n') + second);
    // The box is as high as its lines, so the second is not clipped away.
    const auto *box = m_page.findChild<QWidget *>(QStringLiteral("txtLegendaPrintGrafa"));
    ASSERT_NE(box, nullptr);
    EXPECT_GE(box->height(), 2 * QFontMetrics(box->font()).lineSpacing());
    // Growing to fit its lines must not push the box's bottom past 12525 twips.
    EXPECT_LE(box->geometry().bottom(), Twips::toPixels(12525, box));
    ASSERT_TRUE(m_commands.C_PrintGraf());
    const QString pdf = m_source->pathOf(QStringLiteral("Office"), 1);
    ASSERT_TRUE(QFileInfo(pdf).size() > 0);

    REQUIRE_PDF_TOOLS();
    const QString text = PdfFile::text(pdf);
    // Two lines on the paper, in their order.
    const QStringList lines = text.split(QLatin1Char('\n'));
    // Returns the index of the first line that contains the wanted text once blanks are folded, or
    // -1. The folding is needed because pdftotext changes runs of blanks.
    auto lineOf = [&lines](const QString &wanted) {
        for (qsizetype i = 0; i < lines.size(); ++i)
            if (lines[i].simplified().contains(wanted.simplified()))
                return i;
        return qsizetype(-1);
    };
    EXPECT_GE(lineOf(first), 0) << qPrintable(text);
    EXPECT_GT(lineOf(second), lineOf(first)) << qPrintable(text);
}

// The print commands of one start of the program on a folder, printing into
// PDF files: whatever printer choice the folder holds is taken up.
struct ProgramStart
{
    // Members are built in declaration order (page, status, commands), so commands gets a page and
    // a status line that already exist.
    ProgramStart(TestContext &test, const QString &out, const QString &defaultPrinter,
                 const QStringList &others = {})
        : page(test.context),
          commands(test.context, status, [this]() -> frmAutoPrintGraf1 & { return page; })
    {
        page.setTable(dayTable(), 4);
        auto printers = std::make_unique<PdfPrinterSource>(out, defaultPrinter, others);
        source = printers.get();
        commands.setPrinterSource(std::move(printers));
    }

    frmAutoPrintGraf1 page;
    StatusLine status;
    PrintCommands commands;
    PdfPrinterSource *source = nullptr;
};

TEST(PrintCommandsRestartTest, TheKeptChoiceIsUsedAndAGonePrinterIsPassedOverAloud)
{
    // In the texts, %out stands for the printers' folder and %program for
    // the program folder.
    struct Case
    {
        const char *name;
        QByteArray file; // quenovarsPrinter.ini; empty: none
        QString defaultPrinter;
        QStringList others;
        QString text;
        bool ok;
        QString printed; // the page's file
    };
    // Every case prints successfully; the ok field only tells whether the report is green or red.
    const Case cases[] = {
        {"kept printer",
         "[printer]\nname=Lab\n",
         "Office",
         {"Lab"},
         "Graph printed on Lab",
         true,
         "%out/Lab-1.pdf"},
        {"kept printer gone: the default printer",
         "[printer]\nname=Lab\n",
         "Office",
         {"Plotter"},
         "Printer Lab not found: graph printed on Office",
         false,
         "%out/Office-1.pdf"},
        {"kept printer gone, no printer left: the print folder",
         "[printer]\nname=Lab\n",
         "",
         {},
         "Printer Lab not found: graph saved to %program/quenovarsPrint/241203-0907.pdf",
         false,
         "%program/quenovarsPrint/241203-0907.pdf"},
        {"kept file",
         "[printer]\nfile=\"%out/chart.pdf\"\n",
         "Office",
         {},
         "Graph printed on %out/chart-241203-0907.pdf",
         true,
         "%out/chart-241203-0907.pdf"},
        {"no file: the default printer",
         {},
         "Office",
         {"Lab"},
         "Graph printed on Office",
         true,
         "%out/Office-1.pdf"},
        {"a file that is no text: the default printer",
         QByteArray("[printer]\nname=L\0ab\n", 20),
         "Office",
         {"Lab"},
         "Graph printed on Office",
         true,
         "%out/Office-1.pdf"},
        {"a file without a choice: the default printer",
         "[printer]\nname=\n",
         "Office",
         {"Lab"},
         "Graph printed on Office",
         true,
         "%out/Office-1.pdf"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestContext test(QDateTime(QDate(2024, 12, 3), QTime(9, 7, 30)));
        QTemporaryDir out;
        // Turns the placeholders into real paths, both in the file written before the start and in
        // the expected texts.
        auto place = [&](QString text) {
            return text.replace(QStringLiteral("%out"), out.path())
                .replace(QStringLiteral("%program"), test.folder.path());
        };
        // An empty file field means no choice file is written at all.
        if (!c.file.isEmpty())
            test.folder.write(ChoiceFile, place(QString::fromUtf8(c.file)).toUtf8());

        ProgramStart run(test, out.path(), c.defaultPrinter, c.others);
        ASSERT_TRUE(run.commands.C_PrintGraf());
        const PanelStatus shown = run.status.shownStatus();
        EXPECT_EQ(shown.text, place(c.text));
        // A kept printer that is gone still prints, but the report is red (PortError) instead of
        // green.
        EXPECT_EQ(shown.background, c.ok ? PanelStatus::Receiving : PanelStatus::PortError);
        if (!c.ok) {
            // The tooltip tells which kept printer is missing.
            EXPECT_TRUE(shown.toolTip.startsWith(QStringLiteral("Lab is no longer one of")))
                << qPrintable(shown.toolTip);
        }
        EXPECT_GT(QFileInfo(place(c.printed)).size(), 0);
        // The file is read, never written, by printing.
        EXPECT_EQ(test.folder.read(ChoiceFile), place(QString::fromUtf8(c.file)).toUtf8());
    }
}

TEST(PrintCommandsRestartTest, TheDailyPrintIntoAChosenFileNeverReplacesOne)
{
    // The clock starts at midnight when the daily print loads its mark.
    TestContext test(QDateTime(QDate(2024, 12, 3), QTime(0, 0)));
    QTemporaryDir out;
    const QString chosen = out.filePath(QStringLiteral("chart.pdf"));
    test.folder.write(ChoiceFile, "[printer]\nfile=\"" + chosen.toUtf8() + "\"\n");
    ProgramStart run(test, out.path(), QStringLiteral("Office"));
    DailyAutoPrint daily(test.clock, run.status, test.folder.paths().autoPrintMarkPath());
    // The daily print goes through the same print command as the menu.
    daily.setPrint([&run] { run.commands.C_PrintGraf(); });
    daily.load();

    // Two days' daily prints, and a print from the menu in the minute of
    // the first.
    test.clock.set(QDateTime(QDate(2024, 12, 3), QTime(23, 55, 40)));
    // The check for 23:55 is expected to return true: the day's print went out.
    EXPECT_TRUE(daily.check(QStringLiteral("23:55"), QStringLiteral("23:55")));
    test.clock.set(QDateTime(QDate(2024, 12, 3), QTime(23, 55, 50)));
    // A menu print in the same minute gets "-2" beside the daily one.
    EXPECT_TRUE(run.commands.C_PrintGraf());
    test.clock.set(QDateTime(QDate(2024, 12, 4), QTime(23, 55, 40)));
    EXPECT_TRUE(daily.check(QStringLiteral("23:55"), QStringLiteral("23:55")));

    EXPECT_EQ(
        QDir(out.path()).entryList(QDir::Files),
        QStringList({"chart-241203-2355-2.pdf", "chart-241203-2355.pdf", "chart-241204-2355.pdf"}));
    for (const QString &name : QDir(out.path()).entryList(QDir::Files))
        EXPECT_GT(QFileInfo(out.filePath(name)).size(), 0) << qPrintable(name);
    // The source made no printers: all three prints went into files named after the kept one.
    EXPECT_EQ(run.source->made(), 0);

    // The dialog opened after the restart starts from the kept file.
    run.commands.printerDialog(nullptr);
    ASSERT_NE(run.source->lastChosen(), nullptr);
    // After the restart the dialog opens on the kept file, not on a default printer.
    EXPECT_EQ(run.source->lastChosen()->outputFileName(), chosen);
}

} // namespace
