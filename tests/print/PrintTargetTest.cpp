#include "print/PrintTarget.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(PrintTargetTest, ChosenPrinterThenDefaultPrinterThenPdfFile)
{
    const AppPaths paths(QStringLiteral("/opt/logger"), QStringLiteral("quenovars"));
    const QDateTime now(QDate(2024, 12, 3), QTime(9, 7, 59));
    struct Case
    {
        const char *name;
        std::optional<QString> chosen;
        QString defaultPrinter;
        PrintTarget::Kind kind;
        QString destination;
        QString done;
    };
    const Case cases[] = {
        {"chosen wins", QStringLiteral("Office"), QStringLiteral("PDF"),
         PrintTarget::Kind::ChosenPrinter, "Office", "Graph printed on Office"},
        {"chosen with an empty name still wins", QString(), QStringLiteral("PDF"),
         PrintTarget::Kind::ChosenPrinter, "", "Graph printed on "},
        {"default printer", std::nullopt, QStringLiteral("PDF"), PrintTarget::Kind::DefaultPrinter,
         "PDF", "Graph printed on PDF"},
        {"no printer at all", std::nullopt, QString(), PrintTarget::Kind::PdfFile,
         "/opt/logger/quenovarsPrint/241203-0907.pdf",
         "No printer: graph saved to /opt/logger/quenovarsPrint/241203-0907.pdf"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PrintTarget target = PrintTarget::choose(c.chosen, c.defaultPrinter, paths, now);
        EXPECT_EQ(target.kind, c.kind);
        EXPECT_EQ(target.destination, c.destination);
        EXPECT_EQ(target.doneText(), c.done);
        EXPECT_EQ(target.failedText(),
                  QStringLiteral("Print failed: ") + c.destination + " could not be started");
    }
}

TEST(PrintTargetTest, PdfFileNamedByDateAndMinute)
{
    EXPECT_EQ(PrintTarget::pdfFileName(QDateTime(QDate(2025, 1, 1), QTime(0, 0, 1))),
              QStringLiteral("250101-0000.pdf"));
    EXPECT_EQ(PrintTarget::pdfFileName(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59))),
              QStringLiteral("241231-2359.pdf"));
}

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
        QTemporaryDir program;
        ASSERT_TRUE(program.isValid());
        const AppPaths paths(program.path(), QStringLiteral("quenovars"));
        const QDir print(paths.printFolder());
        ASSERT_TRUE(QDir().mkpath(print.path()));
        for (const QString &name : c.present) {
            QFile file(print.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        const PrintTarget target = PrintTarget::choose(std::nullopt, QString(), paths, now);
        EXPECT_EQ(target.kind, PrintTarget::Kind::PdfFile);
        EXPECT_EQ(target.destination, print.filePath(c.expected));
        // What was there is left alone.
        EXPECT_EQ(print.entryList(QDir::Files).size(), c.present.size());
    }
}

} // namespace
