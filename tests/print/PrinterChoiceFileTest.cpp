/*
 * Checks that a printer choice survives a trip through its INI file, and that anything unreadable
 * gives no choice. The tests call load on files written by hand, on missing, odd or oversized
 * files, and on what save wrote. They also check save's exact text and the reason it gives when it
 * cannot write. Each case gets its own temporary program folder.
 */
#include "print/PrinterChoiceFile.h"
#include "core/FileText.h"
#include "support/NotAFile.h"
#include "support/QtPrinters.h"
#include "support/TempProgramFolder.h"

#include <QDir>
#include <gtest/gtest.h>

// Lets gtest show a mismatched choice as its kind and name instead of raw bytes.
inline void PrintTo(const PrinterChoice &choice, std::ostream *os)
{
    *os << (choice.kind == PrinterChoice::Kind::Printer ? "printer " : "file ");
    PrintTo(choice.name, os);
}

namespace {

const QString File = QStringLiteral("quenovarsPrinter.ini");

TEST(PrinterChoiceFileTest, ReadsWhatTheFileNamesAndNothingFromABrokenOne)
{
    const std::optional<PrinterChoice> none;
    struct Case
    {
        const char *name;
        // An empty array writes no file at all, so the "empty file" case uses a single newline to
        // get a file that is present but empty of settings.
        QByteArray bytes; // empty: no file
        std::optional<PrinterChoice> expected;
        // When set, the expected choice is a file resolved against the program folder:
        // "prints/../chart.pdf" must come back as the cleaned path of chart.pdf beside the INI
        // file.
        QString relativeFile; // expected file, relative to the program folder
    };
    // In the [printer] section a non-blank name beats file, whatever their order; an empty name
    // falls back to file; blank-only values count as absent. The "not text" bytes are given with
    // an explicit length of 23 so the embedded NUL is kept.
    const Case cases[] = {
        {"no file", {}, none, {}},
        {"empty file", "\n", none, {}},
        {"a printer", "[printer]\nname=Office\n", PrinterChoice::printer("Office"), {}},
        {"quoted, with a comma",
         "[printer]\nname=\"Office, 2nd floor\"\n",
         PrinterChoice::printer("Office, 2nd floor"),
         {}},
        {"unquoted, with a comma",
         "[printer]\nname=Office,2nd\n",
         PrinterChoice::printer("Office,2nd"),
         {}},
        {"UTF-8", "[printer]\nname=B\xc3\xbcro\n", PrinterChoice::printer("Büro"), {}},
        {"CR LF line ends and comments",
         "; chosen by hand\r\n[printer]\r\nname=Office ; the one at the door\r\n",
         PrinterChoice::printer("Office"),
         {}},
        {"a file",
         "[printer]\nfile=/home/op/prints/chart.pdf\n",
         PrinterChoice::file("/home/op/prints/chart.pdf"),
         {}},
        {"a relative file is beside this one", "[printer]\nfile=prints/../chart.pdf\n", none,
         "chart.pdf"},
        {"both: the printer wins",
         "[printer]\nfile=/tmp/chart.pdf\nname=Office\n",
         PrinterChoice::printer("Office"),
         {}},
        {"an empty name leaves the file",
         "[printer]\nname=\nfile=/tmp/chart.pdf\n",
         PrinterChoice::file("/tmp/chart.pdf"),
         {}},
        {"blanks only", "[printer]\nname=\"   \"\nfile=\" \"\n", none, {}},
        {"another section", "[broker]\nname=Office\n", none, {}},
        {"no section", "name=Office\n", none, {}},
        {"not INI", "Office\n", none, {}},
        {"not text", QByteArray("[printer]\nname=Off\0ice\n", 23), none, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempProgramFolder folder;
        if (!c.bytes.isEmpty())
            folder.write(File, c.bytes);
        std::optional<PrinterChoice> expected = c.expected;
        if (!c.relativeFile.isEmpty())
            expected = PrinterChoice::file(folder.file(c.relativeFile));
        // load returns no value, never an error, for every broken case.
        EXPECT_EQ(PrinterChoiceFile::load(folder.file(File)), expected);
    }

    // A folder where the file should be.
    TempProgramFolder folder;
    // A directory under the file's name must read as no choice rather than fail.
    ASSERT_TRUE(QDir(folder.path()).mkdir(File));
    EXPECT_EQ(PrinterChoiceFile::load(folder.file(File)), none);
}

// Only a regular file is read, and only up to the bound: what else stands in
// its place is no choice, at once.
TEST(PrinterChoiceFileTest, WhatIsNoSmallFileIsNoChoice)
{
    for (const NotAFile::Case &c : NotAFile::Cases) {
        SCOPED_TRACE(c.name);
        TempProgramFolder folder;
        // Each NotAFile kind puts something other than a small regular file where the INI file
        // should be.
        ASSERT_TRUE(NotAFile::make(c.kind, folder.file(File)));
        EXPECT_EQ(PrinterChoiceFile::load(folder.file(File)), std::nullopt);
    }

    // What lies beyond the bound is not read.
    TempProgramFolder folder;
    // "; padding\n" is 10 bytes, so SmallFileBytes / 10 copies alone fill the bound. The 22-byte
    // header then pushes "name=Late" past it, and only "Office" is read.
    folder.write(File, "[printer]\nname=Office\n" +
                           QByteArray("; padding\n").repeated(int(FileText::SmallFileBytes / 10)) +
                           "name=Late\n");
    EXPECT_EQ(PrinterChoiceFile::load(folder.file(File)), PrinterChoice::printer("Office"));
}

TEST(PrinterChoiceFileTest, EveryChoiceReadsBackAsSaved)
{
    // The names and paths carry quotes, backslashes, the INI signs ; # = and commas, edge blanks,
    // a tab and a newline. Each must come back unchanged after save and load.
    const PrinterChoice choices[] = {
        PrinterChoice::printer("Office"),
        PrinterChoice::printer("Büro, 2. Stock"),
        PrinterChoice::printer("a\"b\\c"),
        PrinterChoice::printer("semi;colon#hash=equals"),
        PrinterChoice::file("/home/op/prints/chart.pdf"),
        PrinterChoice::file("/srv/ blank first;semi,comma#=.pdf "),
        PrinterChoice::file("/srv/tab\there\nand a line.pdf"),
        PrinterChoice::file("/srv/Übersicht \"Halle\" \\2.pdf"),
    };
    for (const PrinterChoice &choice : choices) {
        SCOPED_TRACE(qPrintable(choice.name));
        TempProgramFolder folder;
        ASSERT_TRUE(PrinterChoiceFile::save(folder.file(File), choice).ok);
        EXPECT_EQ(PrinterChoiceFile::load(folder.file(File)), choice);
        // The folder must hold only the INI file afterwards, so save leaves nothing else behind.
        EXPECT_EQ(folder.entries(), QStringList{File});
    }
}

TEST(PrinterChoiceFileTest, SavingReplacesTheEarlierChoice)
{
    TempProgramFolder folder;
    ASSERT_TRUE(
        PrinterChoiceFile::save(folder.file(File), PrinterChoice::file("/tmp/chart.pdf")).ok);
    // Values are written quoted under [printer]. After the second save only the name key remains,
    // so save rewrites the whole file rather than adding a key.
    EXPECT_EQ(folder.read(File), QByteArray("[printer]\nfile=\"/tmp/chart.pdf\"\n"));
    ASSERT_TRUE(PrinterChoiceFile::save(folder.file(File), PrinterChoice::printer("Büro")).ok);
    EXPECT_EQ(folder.read(File), QByteArray("[printer]\nname=\"B\xc3\xbcro\"\n"));
    EXPECT_EQ(PrinterChoiceFile::load(folder.file(File)), PrinterChoice::printer("Büro"));
}

TEST(PrinterChoiceFileTest, AFileThatCannotBeWrittenSaysWhere)
{
    TempProgramFolder folder;
    ASSERT_TRUE(QDir(folder.path()).mkdir(File));
    const Outcome saved =
        PrinterChoiceFile::save(folder.file(File), PrinterChoice::printer("Office"));
    EXPECT_FALSE(saved.ok);
    // The reason opens with the path in the platform's separators and ": ", so the operator sees
    // which file could not be written.
    EXPECT_TRUE(saved.reason.startsWith(QDir::toNativeSeparators(folder.file(File)) + ": "))
        << qPrintable(saved.reason);
}

} // namespace
