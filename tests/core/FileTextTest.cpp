// Reading the program's files in UTF-8 or, for files of an earlier
// installation, in the code page chosen with --legacy-encoding.
#include "core/FileText.h"
#include "core/SettingsFile.h"
#include "support/LegacyEncodingScope.h"
#include "support/NotAFile.h"
#include "support/QtPrinters.h"
#include "support/TempProgramFolder.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

// Each case chooses its code page, if any, only for that pass, then checks both the decoded text
// and the bytes toUtf8 gives. The two cases with the same bytes show that the default, with none
// chosen, reads them as windows-1252 does.
TEST(FileTextTest, BytesThatAreNotUtf8AreReadInTheChosenCodePage)
{
    struct Case
    {
        const char *encoding; // nullptr: none chosen
        QByteArray bytes;
        QString text;
        // Set when the bytes are already valid UTF-8, so toUtf8 must hand them back unchanged,
        // mark included, instead of re-encoding the decoded text.
        bool utf8 = false;
    };
    const Case cases[] = {
        {"windows-1250", "\310a\350ak:", QStringLiteral("Čačak:")},
        {"windows-1250", "\212abac:", QStringLiteral("Šabac:")},
        {"windows-1250", "\320ur\360:", QStringLiteral("Đurđ:")},
        {"windows-1250", "Pe\346:", QStringLiteral("Peć:")},
        {"windows-1250", "\216abljak", QStringLiteral("Žabljak")},
        {"ISO-8859-2", "\251abac", QStringLiteral("Šabac")},
        {"windows-1251", "\301\345\356\343\360\340\344", QStringLiteral("Београд")},
        {nullptr, "\304rger \200", QStringLiteral("Ärger €")},
        {"windows-1252", "\304rger \200", QStringLiteral("Ärger €")},
        // Valid UTF-8 is read as UTF-8 whatever the code page, its mark
        // dropped (and is UTF-8 already, mark and all).
        {"windows-1250", "\304\214a\304\215ak", QStringLiteral("Čačak"), true},
        {"windows-1251", "\357\273\277\305\240abac", QStringLiteral("Šabac"), true},
        {"windows-1250", "120,\"23:55\"\r\n", QStringLiteral("120,\"23:55\"\r\n"), true},
    };
    for (const Case &c : cases) {
        // Kept empty for a case without an encoding, so that pass leaves the current choice alone;
        // when set, the scope ends with the pass.
        std::optional<LegacyEncodingScope> scope;
        if (c.encoding) {
            scope.emplace(QString::fromLatin1(c.encoding));
            ASSERT_TRUE(scope->chosen()) << c.encoding;
        }
        const char *name = c.encoding ? c.encoding : "(none)";
        EXPECT_EQ(FileText::decode(c.bytes), c.text) << name;
        EXPECT_EQ(FileText::toUtf8(c.bytes), c.utf8 ? c.bytes : c.text.toUtf8()) << name;
    }
    // Every scope has ended by now, so the default code page must be in force again.
    EXPECT_EQ(FileText::legacyEncoding(), QLatin1String(FileText::DefaultLegacyEncoding));
}

// isLegacyEncoding and a scope must agree on every name. Known one-byte code pages are taken,
// while an empty name, an unknown name, UTF-16 and UTF-32BE are refused.
TEST(FileTextTest, OnlyCodePagesThatKeepAsciiCanBeChosen)
{
    const std::pair<const char *, bool> cases[] = {
        {"windows-1250", true}, {"windows-1251", true}, {"ISO-8859-2", true},
        {"cp1250", true},       {"KOI8-R", true},       {"", false},
        {"cp-nonesuch", false}, {"UTF-16", false},      {"UTF-32BE", false},
    };
    for (const auto &[name, usable] : cases) {
        EXPECT_EQ(FileText::isLegacyEncoding(QString::fromLatin1(name)), usable) << name;
        // A new scope for each name, ended before the next pass, so each check starts from the
        // default choice.
        const LegacyEncodingScope scope(QString::fromLatin1(name));
        EXPECT_EQ(scope.chosen(), usable) << name;
        // A refused name leaves the earlier choice.
        EXPECT_EQ(FileText::legacyEncoding(),
                  usable ? QString::fromLatin1(name)
                         : QString::fromLatin1(FileText::DefaultLegacyEncoding))
            << name;
    }
}

// As the cases show, empty input, tab, CR, LF and bytes of 0x80 and above pass. A NUL anywhere,
// the other control bytes and DEL make the bytes not text.
TEST(FileTextTest, TextIsWhatHasNoControlCharactersButCrLfAndTab)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        bool text;
    };
    // The NUL cases are built with an explicit size or by appending, because a QByteArray made
    // from a plain literal stops at the first NUL.
    const Case cases[] = {
        {"empty", "", true},
        {"a settings file", "300,\"23:55\",\"Legend\"\r\n\"A\",\"B\",\"C\",\"D\"\r\n", true},
        {"tabs and lone line ends", "a\tb\nc\rd", true},
        {"an 8-bit code page", "Ko\xe8 \x80\x9f\xff", true},
        {"UTF-8 with its mark", "\xef\xbb\xbf\"\xc4\x8cvor\"", true},
        {"a NUL", QByteArray("ab\0cd", 5), false},
        {"a NUL at the end", QByteArray("\"1\"\r\n") + '\0', false},
        {"a bell", "\"1\"\x07", false},
        {"an escape", "\x1b[2J", false},
        {"a form feed", "\x0c", false},
        {"end of file of old", "\"1\"\r\n\x1a", false},
        {"a DEL", "\x7f", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FileText::isText(c.bytes), c.text) << c.name;
}

// quenovars.ini of an earlier installation: its texts in the chosen code
// page, and the file as it was, read or not, until the operator saves.
TEST(LegacySettingsFile, ReadInItsCodePageAndLeftAsItWas)
{
    // A number, a quoted time, a legend with a CR LF inside its quotes, and then four quoted
    // names, all in one-byte code page bytes.
    const QByteArray cp1250 = "300,\"23:55\",\"Pe\346: pe\346 1\r\n\216abljak\"\r\n"
                              "\"\310a\350ak:\",\"\212abac:\",\"\320ur\360:\",\"Pe\346:\"\r\n";
    TempProgramFolder folder;
    folder.write(QStringLiteral("quenovars.ini"), cp1250);
    // Chosen before load, because load decodes the texts with whatever code page is chosen at that
    // moment.
    const LegacyEncodingScope scope(QStringLiteral("windows-1250"));
    BasicSettings settings;
    const Outcome loaded =
        SettingsFile::load(folder.file(QStringLiteral("quenovars.ini")), settings);
    ASSERT_TRUE(loaded.ok) << loaded.reason.toStdString();
    EXPECT_EQ(settings.STime, 300);
    // The CR LF inside the quoted legend stays part of the text, and that legend lands in
    // LegendaGraf[1].
    EXPECT_EQ(settings.LegendaGraf[1], QStringLiteral("Peć: peć 1\r\nŽabljak"));
    EXPECT_EQ(settings.Naziv1, QStringLiteral("Čačak:"));
    EXPECT_EQ(settings.Naziv2, QStringLiteral("Šabac:"));
    EXPECT_EQ(settings.Naziv3, QStringLiteral("Đurđ:"));
    EXPECT_EQ(settings.Naziv4, QStringLiteral("Peć:"));
    // Loading neither rewrites the file into UTF-8 nor leaves any other file beside it.
    EXPECT_EQ(folder.read(QStringLiteral("quenovars.ini")), cp1250);
    EXPECT_EQ(folder.entries(), QStringList{QStringLiteral("quenovars.ini")});
}

// Whatever stands at a small file's path, reading it neither waits nor holds
// more than the bound; what is no regular file counts as missing and says why.
TEST(FileTextTest, ReadsOnlyRegularFilesAndOnlyUpToTheBound)
{
    // Each NotAFile kind gets its own path in the same folder, numbered by its kind, so no case
    // meets what an earlier one made.
    TempProgramFolder folder;
    for (const NotAFile::Case &c : NotAFile::Cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder.file(QStringLiteral("small%1.ini").arg(int(c.kind)));
        ASSERT_TRUE(NotAFile::make(c.kind, path));
        const FileText::SmallFile small = FileText::readSmallFile(path);
        EXPECT_LE(small.bytes.size(), FileText::SmallFileBytes);
        if (c.kind == NotAFile::Kind::Sparse) {
            // All NULs, no line end within the bound: no whole line.
            EXPECT_TRUE(small.read.ok);
            EXPECT_TRUE(small.cut);
            EXPECT_TRUE(small.bytes.isEmpty());
        } else {
            // Every kind but the sparse file fails with the reason its case names and yields no
            // bytes.
            EXPECT_FALSE(small.read.ok);
            EXPECT_EQ(small.read.reason, QLatin1String(c.reason));
            EXPECT_TRUE(small.bytes.isEmpty());
        }
    }

    struct Case
    {
        const char *name;
        QByteArray bytes;
        QByteArray read;
        bool cut;
    };
    const QByteArray line = "\"a line\"\r\n"; // 10 bytes
    // atBound holds as many whole lines as fit in SmallFileBytes, and rest pads it with x's to
    // exactly the bound. With a 65536-byte bound, that is 6553 lines (65530 bytes) and 6 x's.
    const QByteArray atBound = line.repeated(int(FileText::SmallFileBytes / line.size()));
    const QByteArray rest(FileText::SmallFileBytes - atBound.size(), 'x');
    // At exactly the bound the whole file is kept, even though its last line has no end. One byte
    // more, and the partial run of x's is dropped, leaving atBound with cut set.
    const Case cases[] = {
        {"empty", "", "", false},
        {"a few lines", line.repeated(3), line.repeated(3), false},
        {"no line end", "\"a line\"", "\"a line\"", false},
        {"exactly the bound", atBound + rest, atBound + rest, false},
        // Beyond it, the line the bound cuts goes too.
        {"one byte beyond", atBound + rest + "x", atBound, true},
        {"far beyond", (atBound + "\"another\"\r\n").repeated(3), atBound, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        folder.write(QStringLiteral("small.ini"), c.bytes);
        const FileText::SmallFile small =
            FileText::readSmallFile(folder.file(QStringLiteral("small.ini")));
        EXPECT_TRUE(small.read.ok) << qPrintable(small.read.reason);
        EXPECT_EQ(small.cut, c.cut);
        EXPECT_EQ(small.bytes, c.read);
    }

    // A path with nothing at it fails too, with some reason, though no wording is fixed for it.
    const FileText::SmallFile missing =
        FileText::readSmallFile(folder.file(QStringLiteral("none.ini")));
    EXPECT_FALSE(missing.read.ok);
    EXPECT_FALSE(missing.read.reason.isEmpty());
}

} // namespace
