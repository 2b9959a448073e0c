/*
 * Tests the quoted-record format from three sides: QuotedRecordReader, which turns text into typed
 * fields one call at a time; QuotedRecordWriter, which builds a line field by field; and
 * SettingsFileReader, which reads such records from a file. Each read returns false when it fails
 * and leaves a typed error carrying its line, and a later read fails too. Writer output is fed
 * back to the reader to check that it round-trips. Files that are missing, not text or not regular
 * files must read as missing, sending BasicSettings back to its defaults.
 */
#include "core/FileText.h"
#include "core/QuotedRecordReader.h"
#include "core/QuotedRecordWriter.h"
#include "core/SettingsFile.h"
#include "core/SettingsFileReader.h"
#include "support/NotAFile.h"
#include "support/QtPrinters.h"
#include "support/TempProgramFolder.h"
#include "support/TestName.h"

#include <gtest/gtest.h>
#include <limits>
#include <variant>
#include <vector>

namespace {

// What a test asks the reader for, and what it expects back.
using Field = std::variant<QString, qint16, float>;

// One table row: the input text and the fields expected from it in order. The alternative each
// expected Field holds chooses which read method is called for it.
struct ReadCase
{
    const char *name;
    const char *input;
    std::vector<Field> expected; // fields read in order; the type is the target
    bool failsAtEnd = false;     // one more field of the last kind then fails
};

// Reads one field per target, the target's held type choosing readText, readInt16 or readSingle.
// The first failed read ends the loop and its value is dropped, so the result is shorter than
// targets exactly when a read failed.
std::vector<Field> readAs(const std::vector<Field> &targets, QuotedRecordReader &reader)
{
    std::vector<Field> out;
    for (const Field &target : targets) {
        bool ok = false;
        if (std::holds_alternative<QString>(target)) {
            QString v;
            ok = reader.readText(v);
            out.emplace_back(v);
        } else if (std::holds_alternative<qint16>(target)) {
            qint16 v = 0;
            ok = reader.readInt16(v);
            out.emplace_back(v);
        } else {
            float v = 0;
            ok = reader.readSingle(v);
            out.emplace_back(v);
        }
        if (!ok) {
            out.pop_back();
            break;
        }
    }
    return out;
}

// Rows to note: a CR LF inside quotes stays in the field, an unquoted field ends at a comma or a
// line end, and a trailing comma gives an empty field. D marks an exponent as E does, and integers
// round halves to even, so 2.5 gives 2 and 3.5 gives 4.
const ReadCase readCases[] = {
    {"quoted commas", "\"a,b\",\"c\"\r\n", {QString("a,b"), QString("c")}},
    {"CR LF inside a quoted legend",
     "300,\"23:55\",\"Line one\r\nLine two\"\r\n\"x\"\r\n",
     {qint16(300), QString("23:55"), QString("Line one\r\nLine two"), QString("x")}},
    {"numbers into singles", "300,23.5,-4,.5,0.5\r\n", {float(300), 23.5f, -4.0f, 0.5f, 0.5f}},
    {"leading blanks skipped",
     "  300,  \"text\",   -4\r\n",
     {qint16(300), QString("text"), float(-4)}},
    {"a line end ends an unquoted field", "1\r\n2\n3\r\n", {qint16(1), qint16(2), qint16(3)}},
    {"exponents", "1E-3,3.4E+38,1D2\r\n", {1e-3f, 3.4e38f, 100.0f}},
    {"unquoted text stays as read", "abc,def\r\n", {QString("abc"), QString("def")}},
    {"empty field after a comma", "\"a\",\r\n\"b\"\r\n", {QString("a"), QString(), QString("b")}},
    {"half goes to the even neighbour", "2.5,3.5\r\n", {qint16(2), qint16(4)}},
};

// An empty fixture that only carries each ReadCase into its instance of the parameterised test.
class QuotedRecordRead : public ::testing::TestWithParam<ReadCase>
{
};

TEST_P(QuotedRecordRead, GivesTheFieldsInOrder)
{
    const ReadCase &c = GetParam();
    QuotedRecordReader reader(QString::fromLatin1(c.input));
    const auto got = readAs(c.expected, reader);
    // Checked before the sizes, so a failed read reports the reader's own description of what went
    // wrong.
    ASSERT_FALSE(reader.error()) << qPrintable(reader.error()->describe());
    ASSERT_EQ(got.size(), c.expected.size());
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_EQ(got[i], c.expected[i]) << "field " << i;
}

// Each instance is named from its row's name through testName.
INSTANTIATE_TEST_SUITE_P(Table, QuotedRecordRead, ::testing::ValuesIn(readCases),
                         [](const auto &test) { return testName(test.param.name); });

// All but the last target must read, and the last must fail with the given kind at the given line.
// As the cases show, the line is where the failing field starts: -32769 on the second line gives
// 2, and a text asked for after the only line end gives end of file at 2.
TEST(QuotedRecordReadFailure, TypedErrorsCarryTheLine)
{
    struct Case
    {
        const char *input;
        const char *targets; // T text, I 16-bit integer; the last one fails
        QuotedRecordError::Kind kind;
        int line;
    };
    // 32768 and -32769 lie one past each end of the 16-bit range, and 12abc is not a number rather
    // than 12 with text after it.
    const Case cases[] = {
        {"32768\r\n", "I", QuotedRecordError::Kind::OutOfRange, 1},
        {"\"a\"\r\n-32769\r\n", "TI", QuotedRecordError::Kind::OutOfRange, 2},
        {"\"a\"\r\n", "TT", QuotedRecordError::Kind::EndOfFile, 2},
        {"\"unterminated\r\n", "T", QuotedRecordError::Kind::EndOfFile, 1},
        {"\"a\"\r\n\"b\"\r\n12abc\r\n", "TTI", QuotedRecordError::Kind::NotANumber, 3},
    };
    for (const Case &c : cases) {
        QuotedRecordReader reader(QString::fromLatin1(c.input));
        QString text;
        qint16 number = 0;
        const std::string targets = c.targets;
        for (size_t i = 0; i < targets.size(); ++i) {
            const bool ok = targets[i] == 'T' ? reader.readText(text) : reader.readInt16(number);
            EXPECT_EQ(ok, i + 1 < targets.size()) << c.input << " field " << i;
        }
        ASSERT_TRUE(reader.error()) << c.input;
        EXPECT_EQ(reader.error()->kind, c.kind) << c.input;
        EXPECT_EQ(reader.error()->line, c.line) << c.input;
        // Once failed, the reader stays failed.
        EXPECT_FALSE(reader.readText(text));
    }
}

TEST(QuotedRecordReadFailure, SingleBeyondRangeFails)
{
    QuotedRecordReader reader(QStringLiteral("1E39\r\n"));
    // 7 marks the value before the read, so the check below shows that a failed read leaves it as
    // it was.
    float v = 7;
    EXPECT_FALSE(reader.readSingle(v));
    EXPECT_EQ(v, 7);
    EXPECT_EQ(reader.error()->kind, QuotedRecordError::Kind::OutOfRange);
}

// Text fields are quoted and numbers are not, and each line ends in CR LF. Singles come out short:
// 0.001 in plain form, 3.4E+38 with an uppercase E and a signed exponent, and -0 as 0. A CR LF
// inside a text stays within its quotes.
TEST(QuotedRecordWrite, FieldsToLines)
{
    EXPECT_EQ(QuotedRecordWriter().int16(300).text("23:55").text("Legend").line(),
              QStringLiteral("300,\"23:55\",\"Legend\"\r\n"));
    EXPECT_EQ(QuotedRecordWriter()
                  .text("14:05")
                  .single(23.5f)
                  .single(24.1f)
                  .single(0)
                  .single(22.75f)
                  .line(),
              QStringLiteral("\"14:05\",23.5,24.1,0,22.75\r\n"));
    EXPECT_EQ(QuotedRecordWriter()
                  .int16(-4)
                  .single(-4)
                  .single(1e-3f)
                  .single(3.4e38f)
                  .single(-0.0f)
                  .line(),
              QStringLiteral("-4,-4,0.001,3.4E+38,0\r\n"));
    EXPECT_EQ(QuotedRecordWriter().text("a\r\nb").line(), QStringLiteral("\"a\r\nb\"\r\n"));
}

// Each float, from the smallest normal float up to the largest, must read back from its written
// form as the same value.
TEST(QuotedRecordWrite, EverySingleReadsBackAsWritten)
{
    const float values[] = {23.5f,           24.1f,  0.1f,
                            -4.0f,           1e-3f,  3.4e38f,
                            1.17549435e-38f, 22.75f, std::numeric_limits<float>::max(),
                            123456.789f,     -0.3f};
    for (float v : values) {
        const QString line = QuotedRecordWriter().single(v).line();
        QuotedRecordReader reader(line);
        float back = 0;
        ASSERT_TRUE(reader.readSingle(back)) << qPrintable(line);
        EXPECT_EQ(back, v) << qPrintable(line);
    }
}

// A double quote inside a text comes back as a single quote. That keeps the quotes around the
// field paired, so its comma does not start a new field and "next" stays the second field.
TEST(QuotedRecordWrite, DoubleQuoteInATextFieldCannotShiftLaterFields)
{
    const QString line = QuotedRecordWriter().text("say \"hi\", then").text("next").line();
    QuotedRecordReader reader(line);
    QString first, second;
    ASSERT_TRUE(reader.readText(first));
    ASSERT_TRUE(reader.readText(second));
    EXPECT_EQ(first, QStringLiteral("say 'hi', then"));
    EXPECT_EQ(second, QStringLiteral("next"));
}

// cut keeps at most MaxFieldLength UTF-16 units without splitting a surrogate pair. With 999 units
// before the pair, the pair would end at 1001, so it goes and 999 remain; with 998 before it, the
// first pair ends exactly at 1000 and stays.
TEST(SettingsFileReaderTest, LongTextFieldsAreCutToAThousandCharacters)
{
    ASSERT_EQ(SettingsFileReader::MaxFieldLength, 1000);
    const QString face = QString::fromUtf16(u"\U0001F600"); // two UTF-16 units
    struct Case
    {
        const char *name;
        QString field;
        QString kept;
    };
    const Case cases[] = {
        {"short", QStringLiteral("MyLabel1:"), QStringLiteral("MyLabel1:")},
        {"exactly the limit", QString(1000, QLatin1Char('a')), QString(1000, QLatin1Char('a'))},
        {"one more", QString(1001, QLatin1Char('a')), QString(1000, QLatin1Char('a'))},
        {"200,000", QString(200000, QLatin1Char('a')), QString(1000, QLatin1Char('a'))},
        {"a character across the limit", QString(999, QLatin1Char('a')) + face + face,
         QString(999, QLatin1Char('a'))},
        {"a character up to the limit", QString(998, QLatin1Char('a')) + face + face,
         QString(998, QLatin1Char('a')) + face},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SettingsFileReader::cut(c.field), c.kept) << c.name;

    // Read from a file, texts are cut and numbers are not touched. (A file
    // goes no further than FileText::SmallFileBytes, see below.)
    TempProgramFolder folder;
    // A 20,000-character text between a number and an empty text. The number is read as it is, the
    // text is cut to 1000 and the empty field reads as empty, with no failure recorded.
    folder.write(QStringLiteral("quenovars.ini"),
                 "300,\"" + QByteArray(20000, 'x') + "\",\"\"\r\n");
    SettingsFileReader reader(folder.file(QStringLiteral("quenovars.ini")));
    qint16 number = 0;
    // empty starts with a value so the read is seen to overwrite it with an empty string.
    QString text, empty = QStringLiteral("not read");
    ASSERT_TRUE(reader.readInt16(number));
    ASSERT_TRUE(reader.readText(text));
    ASSERT_TRUE(reader.readText(empty));
    EXPECT_EQ(number, 300);
    EXPECT_EQ(text, QString(1000, QLatin1Char('x')));
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_TRUE(reader.failure().isEmpty());
}

// Settings files are read up to a bound and only when they are files: in
// place of one, a device, a named pipe, a folder or a huge file counts as a
// missing file, with the reason, and costs neither a wait nor the memory.
TEST(SettingsFileReaderTest, WhatIsNoSmallFileReadsLikeAMissingOne)
{
    TempProgramFolder folder;
    const QString path = folder.file(QStringLiteral("quenovars.ini"));
    const QByteArray record = "120,\"23:55\",\"Legend\"\r\n\"A\",\"B\",\"C\",\"D\"\r\n";
    for (const NotAFile::Case &c : NotAFile::Cases) {
        SCOPED_TRACE(c.name);
        // Whatever the last pass left at the path, folder or file, is removed, so every kind is
        // made where nothing stands.
        QDir(path).removeRecursively();
        QFile::remove(path);
        ASSERT_TRUE(NotAFile::make(c.kind, path));
        BasicSettings settings;
        // STime starts at 60 so the failed load is seen to put back its default of 300.
        settings.STime = 60;
        const Outcome loaded = SettingsFile::load(path, settings);
        EXPECT_FALSE(loaded.ok);
        // A case with an empty reason is checked against the message about reading only the first
        // 65536 bytes.
        EXPECT_TRUE(loaded.reason.contains(
            QLatin1String(*c.reason ? c.reason : "only its first 65536 bytes")))
            << qPrintable(loaded.reason);
        EXPECT_EQ(settings.STime, 300);
    }

    // A text file beyond the bound is read up to it: what lies within counts.
    QFile::remove(path);
    // The record is followed by SmallFileBytes empty lines, so the file is far larger than the
    // bound, yet the whole record lies within it and loads.
    folder.write(QStringLiteral("quenovars.ini"),
                 record + QByteArray("\r\n").repeated(int(FileText::SmallFileBytes)));
    BasicSettings settings;
    const Outcome loaded = SettingsFile::load(path, settings);
    EXPECT_TRUE(loaded.ok) << qPrintable(loaded.reason);
    EXPECT_EQ(settings.STime, 120);
    EXPECT_EQ(settings.LegendaGraf[1], QStringLiteral("Legend"));
    EXPECT_EQ(settings.Naziv4, QStringLiteral("D"));
}

// A missing file, a binary file and fields of control bytes all fail the first read, leave the
// outputs untouched and give a failure. The last two name it as not a text file.
TEST(SettingsFileReaderTest, AFileThatIsNotTextReadsLikeAMissingOne)
{
    TempProgramFolder folder;
    const QString path = folder.file(QStringLiteral("quenovars.ini"));
    struct Case
    {
        const char *name;
        bool exists;
        QByteArray bytes;
        const char *reasonMentions;
    };
    const Case cases[] = {
        {"missing", false, {}, ""},
        {"binary", true, QByteArray("120,\"23:55\",\"L\"\r\n\0\x01\x02", 20), "not a text file"},
        {"junk fields", true, "\x01\x02,\x03\x04,\x05,\x06\r\n", "not a text file"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path);
        if (c.exists)
            folder.write(QStringLiteral("quenovars.ini"), c.bytes);
        SettingsFileReader reader(path);
        QString text = QStringLiteral("kept");
        // Values that a failed read must not overwrite.
        qint16 number = 7;
        EXPECT_FALSE(reader.readInt16(number));
        EXPECT_FALSE(reader.readText(text));
        EXPECT_EQ(number, 7);
        EXPECT_EQ(text, QStringLiteral("kept"));
        EXPECT_FALSE(reader.failure().isEmpty());
        EXPECT_TRUE(reader.failure().contains(QLatin1String(c.reasonMentions)))
            << qPrintable(reader.failure());

        // The basic settings then fall back to their defaults, and the
        // auto-print time keeps what it had.
        BasicSettings record;
        // Set apart from the defaults, so the failed load is seen to reset STime to 300 and Naziv1
        // to MyLabel1:.
        record.STime = 60;
        record.VremeAutoPrinta = QStringLiteral("06:30");
        record.Naziv1 = QStringLiteral("Kotao");
        EXPECT_FALSE(SettingsFile::load(path, record).ok);
        EXPECT_EQ(record.STime, 300);
        EXPECT_EQ(record.VremeAutoPrinta, QStringLiteral("06:30"));
        EXPECT_EQ(record.Naziv1, QStringLiteral("MyLabel1:"));
    }
}

} // namespace
