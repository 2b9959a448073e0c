#include "core/InvariantNumber.h"
#include "core/OutputFile.h"
#include "core/TimeOfDay.h"
#include "support/QtPrinters.h"

#include <QString>
#include <charconv>
#include <cstring>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <string>

namespace {

// Every reader of the program's files takes numbers by this one rule, bytes
// (the log loader) or text (the settings files, the port number) alike.
TEST(InvariantNumber, NumbersAsTheFilesWriteThem)
{
    const std::pair<const char *, std::optional<double>> numbers[] = {
        {"23.5", 23.5}, {".5", 0.5},   {"-4", -4.0},       {"+3", 3.0},         {" 22 ", 22.0},
        {"1E-3", 1e-3}, {"1D3", 1e3},  {"-2.5d-1", -0.25}, {"3.4E+38", 3.4e38}, {"", {}},
        {"abc", {}},    {"12abc", {}}, {"inf", {}},        {"-nan", {}},        {"1.2.3", {}},
        {"-", {}},      {"1e", {}},    {"0x10", {}},       {"1E999", {}},       {"1,000", {}},
    };
    for (const auto &[text, value] : numbers) {
        EXPECT_EQ(InvariantNumber::read(QByteArrayView(text)), value) << text;
        EXPECT_EQ(InvariantNumber::read(QString::fromLatin1(text)), value) << text;
    }
    // Digits of other scripts are no number in a file.
    EXPECT_EQ(InvariantNumber::read(QStringLiteral("\u0661\u0662")), std::nullopt);
}

// Plain decimals take a quicker road than the general reader; both must give
// the very same double, to the last bit.
TEST(InvariantNumber, PlainDecimalsReadAsTheGeneralReaderReadsThem)
{
    std::mt19937_64 random(20241203);
    for (int i = 0; i < 200'000; ++i) {
        const int digits = 1 + int(random() % 15);
        const int decimals = int(random() % quint64(digits + 1));
        std::string text = std::to_string(random() % 1'000'000'000'000'000ULL);
        text.resize(std::min(text.size(), size_t(digits)));
        if (decimals > 0)
            text.insert(text.size() - std::min(text.size(), size_t(decimals)), ".");
        if (random() % 2)
            text.insert(0, "-");
        double expected = 0;
        const char *digitsStart = text.data() + (text[0] == '-');
        std::from_chars(digitsStart, text.data() + text.size(), expected);
        if (text[0] == '-')
            expected = -expected;
        const std::optional<double> got = InvariantNumber::read(QByteArrayView(text));
        ASSERT_TRUE(got) << text;
        ASSERT_EQ(std::memcmp(&*got, &expected, sizeof expected), 0)
            << text << ": " << *got << " against " << expected;
    }
}

TEST(InvariantNumber, SixteenBitWholeNumbers)
{
    const std::pair<double, std::optional<qint16>> cases[] = {
        {2.5, 2},      {3.5, 4},    {-2.5, -2},       {32767, 32767}, {32767.4, 32767},
        {32767.5, {}}, {32768, {}}, {-32768, -32768}, {-32769, {}},   {1e300, {}},
    };
    for (const auto &[value, whole] : cases)
        EXPECT_EQ(InvariantNumber::toInt16(value), whole) << value;
}

TEST(TimeOfDay, MinutesOfAnHourAndMinuteText)
{
    const std::pair<const char *, int> cases[] = {
        {"00:00", 0},  {"14:05", 845}, {"9:05", 545},    {"23:59", 1439}, {" 08:00 ", 480},
        {"24:00", -1}, {"12:60", -1},  {"14:5", -1},     {"1:5", -1},     {"r3", -1},
        {"", -1},      {"Time", -1},   {"14:05:10", -1}, {"1a:05", -1},   {"-1:05", -1},
    };
    for (const auto &[text, minute] : cases) {
        EXPECT_EQ(TimeOfDay::minuteOfDay(QByteArrayView(text)), minute) << text;
        EXPECT_EQ(TimeOfDay::minuteOfDay(QString::fromLatin1(text)), minute) << text;
    }
    // Written back always with two-digit hours.
    EXPECT_EQ(TimeOfDay::text(0), QStringLiteral("00:00"));
    EXPECT_EQ(TimeOfDay::text(545), QStringLiteral("09:05"));
    EXPECT_EQ(TimeOfDay::text(1439), QStringLiteral("23:59"));
}

// Every command that writes a file for the operator says a failure alike.
TEST(OutputFile, SaysWhichFileCouldNotBeWrittenAndWhy)
{
    EXPECT_EQ(OutputFile::cannotWrite(QStringLiteral("/tmp/chart.png"),
                                      QStringLiteral("No space left on device"))
                  .reason,
              QStringLiteral("cannot write /tmp/chart.png: No space left on device"));
}

} // namespace
