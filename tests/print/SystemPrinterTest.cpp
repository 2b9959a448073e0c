// Prints through the machine's own printers. tools/test.sh sets up a CUPS
// server with a PDF printer as the default and a second one, PDF2, each
// writing into a folder of its own, so the printed page can be found as a
// file and read back.
#include "PdfFile.h"
#include "core/StatusLine.h"
#include "graph/GrafData.h"
#include "print/PrinterChoiceFile.h"
#include "print/ui/PrintCommands.h"
#include "print/ui/SystemPrinterSource.h"
#include "print/ui/frmAutoPrintGraf1.h"
#include "support/GrafTables.h"
#include "support/QtPrinters.h"
#include "support/TempProgramFolder.h"
#include "support/TestContext.h"

#include <QDir>
#include <QFile>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

namespace {

bool inCi()
{
    return qEnvironmentVariable("CI") == QLatin1String("true");
}

// Where the PDF printer puts its files: the test server's own folder
// (tools/test-cups.sh), else the machine's cups-pdf output folder for the
// job's user and the folder for jobs without a known user.
QStringList pdfPrinterFolders()
{
    if (const QString own = qEnvironmentVariable("QN_TEST_PDF_FOLDER"); !own.isEmpty())
        return {own};
    QString out = QStringLiteral("/var/spool/cups-pdf/${USER}");
    QString anonymous = QStringLiteral("/var/spool/cups-pdf/ANONYMOUS");
    QFile conf(QStringLiteral("/etc/cups/cups-pdf.conf"));
    if (conf.open(QIODevice::ReadOnly | QIODevice::Text)) {
        const QRegularExpression setting(QStringLiteral("^\\s*(Out|AnonDirName)\\s+(\\S+)"));
        for (const QString &line : QString::fromUtf8(conf.readAll()).split(QLatin1Char('\n'))) {
            const QRegularExpressionMatch m = setting.match(line);
            if (m.hasMatch())
                (m.captured(1) == QLatin1String("Out") ? out : anonymous) = m.captured(2);
        }
    }
    const passwd *user = getpwuid(getuid());
    const QString home = user ? QString::fromLocal8Bit(user->pw_dir) : QDir::homePath();
    const QString name = user ? QString::fromLocal8Bit(user->pw_name) : QString();
    out.replace(QStringLiteral("${HOME}"), home).replace(QStringLiteral("${USER}"), name);
    return {out, anonymous};
}

// The newest PDF written there since `since` that shows `heading`.
QString printedPdf(const QStringList &folders, const QDateTime &since, const QString &heading)
{
    for (const QString &folder : folders) {
        const QFileInfoList files =
            QDir(folder).entryInfoList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Time);
        for (const QFileInfo &file : files) {
            if (file.lastModified() < since)
                break;
            if (PdfFile::text(file.filePath()).contains(heading))
                return file.filePath();
        }
    }
    return {};
}

// Waits for the printer's file showing `heading` in `folders`.
QString waitForPage(const QStringList &folders, const QDateTime &since, const QString &heading)
{
    QString pdf;
    const bool found = QTest::qWaitFor(
        [&] {
            pdf = printedPdf(folders, since, heading);
            return !pdf.isEmpty();
        },
        60000);
    return found ? pdf : QString();
}

TEST(SystemPrinterTest, PageComesOutOfTheDefaultPrinter)
{
    const QString printer = QPrinterInfo::defaultPrinter().printerName();
    if (printer.isEmpty() || !PdfFile::toolsPresent()) {
        const char *why = "needs a CUPS server with a PDF printer as the default printer and "
                          "poppler-utils; tools/test.sh sets them up";
        if (inCi())
            FAIL() << why;
        GTEST_SKIP() << why;
    }

    TestContext t(QDateTime(QDate(2024, 12, 3), QTime(9, 7)));
    TempProgramFolder &folder = t.folder;
    frmAutoPrintGraf1 page(t.context);
    GrafData table;
    for (int r = 0; r < 2; ++r)
        GrafTables::append(table, r ? QStringLiteral("09:05") : QStringLiteral("09:00"),
                           {18.5 + r + 1, 18.5 + r + 2, 18.5 + r + 3, 18.5 + r + 4});
    table.resizeSlots(3);
    page.setTable(table, 3);
    page.setLegend(QStringLiteral("Legend: V01=RED  V02=BLU  V03=YEL  V04=GRN"));
    StatusLine status;
    PrintCommands commands(t.context, status, [&page]() -> frmAutoPrintGraf1 & { return page; });
    QStringList reports;
    QObject::connect(&status, &StatusLine::changed,
                     [&reports](const PanelStatus &shown) { reports.append(shown.text); });

    const QDateTime since = QDateTime::currentDateTime().addSecs(-1);
    ASSERT_TRUE(commands.C_PrintGraf());
    EXPECT_EQ(reports, QStringList{QStringLiteral("Graph printed on ") + printer});
    // Nothing went to the fallback folder.
    EXPECT_FALSE(QDir(folder.paths().printFolder()).exists());

    // The printer works on its own time: wait for its file, within reason.
    const QString heading = QStringLiteral("Quenovar-Printing date/time: 03.12.2024 09:07");
    const QStringList folders = pdfPrinterFolders();
    const QString pdf = waitForPage(folders, since, heading);
    ASSERT_FALSE(pdf.isEmpty()) << "no new PDF with the heading in "
                                << qPrintable(folders.join(", "));
    EXPECT_TRUE(PdfFile::text(pdf).contains(QStringLiteral("09:05")));
}

// The machine's printers, the operator choosing `pick` by name in the
// printer dialog.
class PickingSystemPrinters final : public PrinterSource
{
public:
    explicit PickingSystemPrinters(QString pick) : m_pick(std::move(pick)) {}

    QString defaultPrinterName() const override { return m_system.defaultPrinterName(); }
    QStringList printerNames() const override { return m_system.printerNames(); }
    std::unique_ptr<QPrinter> printer(const QString &name) const override
    {
        return m_system.printer(name);
    }
    bool choose(QPrinter &printer, QWidget *) override
    {
        printer.setPrinterName(m_pick);
        return true;
    }

private:
    SystemPrinterSource m_system;
    QString m_pick;
};

// One start of the program on a folder: its print page and print commands,
// with the machine's printers and the outcomes as the status line shows them.
struct ProgramStart
{
    explicit ProgramStart(TestContext &t)
        : page(t.context),
          commands(t.context, status, [this]() -> frmAutoPrintGraf1 & { return page; })
    {
        GrafData table;
        GrafTables::append(table, QStringLiteral("09:00"), {20.5, 21.5, 22.5, 23.5});
        table.resizeSlots(2);
        page.setTable(table, 2);
        QObject::connect(&status, &StatusLine::changed,
                         [this](const PanelStatus &shown) { reports.append(shown.text); });
    }

    frmAutoPrintGraf1 page;
    StatusLine status;
    PrintCommands commands;
    QStringList reports;
};

// The test server's two PDF printers, PDF the default, with the folders their
// pages go to; empty when they are not there.
QString pdf2Folder()
{
    const QString folder = qEnvironmentVariable("QN_TEST_PDF2_FOLDER");
    if (folder.isEmpty() || QPrinterInfo::defaultPrinter().printerName() != QLatin1String("PDF") ||
        !QPrinterInfo::availablePrinterNames().contains(QStringLiteral("PDF2")) ||
        !PdfFile::toolsPresent())
        return {};
    return folder;
}

#define REQUIRE_TEST_SERVER()                                                                      \
    do {                                                                                           \
        if (pdf2Folder().isEmpty()) {                                                              \
            const char *why = "needs the test CUPS server's printers PDF (the default) and PDF2 "  \
                              "and poppler-utils; tools/test.sh sets them up";                     \
            if (inCi())                                                                            \
                FAIL() << why;                                                                     \
            GTEST_SKIP() << why;                                                                   \
        }                                                                                          \
    } while (false)

TEST(SystemPrinterTest, ThePrinterChosenByNameIsStillChosenAfterARestart)
{
    REQUIRE_TEST_SERVER();
    TestContext t(QDateTime(QDate(2024, 12, 3), QTime(10, 15)));
    const QString file = t.folder.file(QStringLiteral("quenovarsPrinter.ini"));
    {
        ProgramStart first(t);
        first.commands.setPrinterSource(std::make_unique<PickingSystemPrinters>("PDF2"));
        first.commands.printerDialog(nullptr);
        EXPECT_TRUE(first.reports.isEmpty()) << qPrintable(first.reports.join('\n'));
    }
    EXPECT_EQ(PrinterChoiceFile::load(file), PrinterChoice::printer(QStringLiteral("PDF2")));

    // Started again: the page comes out of PDF2, not the default PDF.
    ProgramStart second(t);
    const QDateTime since = QDateTime::currentDateTime().addSecs(-1);
    ASSERT_TRUE(second.commands.C_PrintGraf());
    EXPECT_EQ(second.reports, QStringList{QStringLiteral("Graph printed on PDF2")});
    const QString pdf = waitForPage(
        {pdf2Folder()}, since, QStringLiteral("Quenovar-Printing date/time: 03.12.2024 10:15"));
    EXPECT_FALSE(pdf.isEmpty()) << "no new PDF with the heading in " << qPrintable(pdf2Folder());
}

TEST(SystemPrinterTest, AKeptPrinterThatIsGoneLeavesThePageToTheDefaultPrinterAndSaysSo)
{
    REQUIRE_TEST_SERVER();
    TestContext t(QDateTime(QDate(2024, 12, 3), QTime(11, 20)));
    ASSERT_TRUE(PrinterChoiceFile::save(t.folder.file(QStringLiteral("quenovarsPrinter.ini")),
                                        PrinterChoice::printer(QStringLiteral("Gone")))
                    .ok);
    ProgramStart run(t);
    const QDateTime since = QDateTime::currentDateTime().addSecs(-1);
    ASSERT_TRUE(run.commands.C_PrintGraf());
    EXPECT_EQ(run.reports,
              QStringList{QStringLiteral("Printer Gone not found: graph printed on PDF")});
    EXPECT_EQ(run.status.shownStatus().background, PanelStatus::PortError);
    EXPECT_FALSE(QDir(t.folder.paths().printFolder()).exists());
    const QString pdf =
        waitForPage(pdfPrinterFolders(), since,
                    QStringLiteral("Quenovar-Printing date/time: 03.12.2024 11:20"));
    EXPECT_FALSE(pdf.isEmpty()) << "no new PDF with the heading in "
                                << qPrintable(pdfPrinterFolders().join(", "));
}

} // namespace
