/*
 * Tests `CommandLine::parse`, which takes the full argument list with the program name first. It
 * fills one field per option plus an `error` string and the `helpText`. The tables give argument
 * lists with either the expected fields or a phrase that the error must contain, so messages are
 * matched by substring, not whole. The tests also fix which options may be combined, the checks on
 * dates, image sizes and encodings, and the date ranges that day file names cannot tell apart. The
 * last test covers `PlatformChoice::choose`, which picks the window platform from the
 * `--offscreen` option and three environment values.
 */
#include "app/CommandLine.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

TEST(CommandLine, OptionsAndValues)
{
    using A = CommandLine::Autostart;
    // One expected result per argument list; an empty `dataDir` means no folder was given.
    struct Case
    {
        QStringList arguments;
        bool help, version, offscreen, service;
        const char *dataDir;
        A autostart;
    };
    const QString q = QStringLiteral("quenovars");
    const QString service = QStringLiteral("--service");
    // Options take their value either as the next word or after `=`, as both `--data-dir` lines
    // show.
    const Case cases[] = {
        {{q}, false, false, false, false, "", A::Unchanged},
        {{q, QStringLiteral("--help")}, true, false, false, false, "", A::Unchanged},
        {{q, QStringLiteral("-h")}, true, false, false, false, "", A::Unchanged},
        {{q, QStringLiteral("--version")}, false, true, false, false, "", A::Unchanged},
        {{q, QStringLiteral("--offscreen")}, false, false, true, false, "", A::Unchanged},
        {{q, QStringLiteral("--data-dir"), QStringLiteral("/srv/p")},
         false,
         false,
         false,
         false,
         "/srv/p",
         A::Unchanged},
        {{q, QStringLiteral("--data-dir=/srv/p"), QStringLiteral("--offscreen")},
         false,
         false,
         true,
         false,
         "/srv/p",
         A::Unchanged},
        {{q, QStringLiteral("--autostart"), QStringLiteral("on")},
         false,
         false,
         false,
         false,
         "",
         A::On},
        {{q, QStringLiteral("--autostart=off")}, false, false, false, false, "", A::Off},
        // The service is told its folder and how old files are read, nothing else.
        {{q, service}, false, false, false, true, "", A::Unchanged},
        {{q, service, QStringLiteral("--data-dir"), QStringLiteral("/srv/p")},
         false,
         false,
         false,
         true,
         "/srv/p",
         A::Unchanged},
        {{q, QStringLiteral("--legacy-encoding=windows-1250"), service,
          QStringLiteral("--data-dir=/srv/p")},
         false,
         false,
         false,
         true,
         "/srv/p",
         A::Unchanged},
        // --help and --version answer whatever else the line asks.
        {{q, service, QStringLiteral("--help")}, true, false, false, true, "", A::Unchanged},
        {{q, service, QStringLiteral("--version")}, false, true, false, true, "", A::Unchanged},
    };
    // Every field is checked for each case, so an option setting a field it should not is caught
    // too.
    for (const Case &c : cases) {
        const CommandLine line = CommandLine::parse(c.arguments);
        const std::string name = c.arguments.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(line.error, QString()) << name;
        EXPECT_EQ(line.help, c.help) << name;
        EXPECT_EQ(line.version, c.version) << name;
        EXPECT_EQ(line.offscreen, c.offscreen) << name;
        EXPECT_EQ(line.service, c.service) << name;
        EXPECT_EQ(line.dataDir, QString::fromUtf8(c.dataDir)) << name;
        EXPECT_EQ(line.autostart, c.autostart) << name;
    }
}

TEST(CommandLine, WrongLinesSayWhy)
{
    const QString q = QStringLiteral("quenovars");
    // Each case pairs a bad line with a phrase its error must contain. An option missing its value
    // is named in the message, and a repeated option says "more than once". Commands such as
    // `--list-ports`, `--render` and `--service` refuse options outside their own set. An OUT file
    // without a known extension, even one named just `png`, is refused.
    const std::pair<QStringList, const char *> cases[] = {
        {{q, QStringLiteral("--frobnicate")}, "frobnicate"},
        {{q, QStringLiteral("-x")}, "x"},
        {{q, QStringLiteral("--autostart")}, "autostart"},
        {{q, QStringLiteral("--autostart"), QStringLiteral("yes")}, "on or off, not 'yes'"},
        {{q, QStringLiteral("--data-dir")}, "data-dir"},
        {{q, QStringLiteral("--data-dir=")}, "needs a folder"},
        {{q, QStringLiteral("--data-dir=a"), QStringLiteral("--data-dir=b")}, "more than once"},
        {{q, QStringLiteral("--list-ports"), QStringLiteral("--autostart=on")}, "goes alone"},
        {{q, QStringLiteral("--list-ports"), QStringLiteral("--render"), QStringLiteral("d.txt"),
          QStringLiteral("a.png")},
         "goes alone"},
        {{q, QStringLiteral("--list-ports"), QStringLiteral("COM1")}, "Unexpected argument 'COM1'"},
        {{q, QStringLiteral("stray")}, "Unexpected argument 'stray'"},
        {{q, QStringLiteral("--render")}, "render"},
        {{q, QStringLiteral("--render"), QStringLiteral("d.txt")}, "--render DAYFILE OUT"},
        {{q, QStringLiteral("--render="), QStringLiteral("a.png")}, "--render DAYFILE OUT"},
        {{q, QStringLiteral("--render"), QStringLiteral("d.txt"), QStringLiteral("a.png"),
          QStringLiteral("b.png")},
         "Unexpected argument 'b.png'"},
        {{q, QStringLiteral("--render"), QStringLiteral("d.txt"), QStringLiteral("a.jpg")},
         ".png, .svg or .pdf file, not 'a.jpg'"},
        {{q, QStringLiteral("--render"), QStringLiteral("d.txt"), QStringLiteral("png")},
         "not 'png'"},
        {{q, QStringLiteral("--render=d.txt"), QStringLiteral("--render=e.txt"),
          QStringLiteral("a.png")},
         "more than once"},
        {{q, QStringLiteral("--render"), QStringLiteral("d.txt"), QStringLiteral("a.png"),
          QStringLiteral("--autostart=on")},
         "cannot be used together"},
        {{q, QStringLiteral("--size=800x600")}, "--size goes with --render or --render-range"},
        {{q, QStringLiteral("--render"), QStringLiteral("d.txt"), QStringLiteral("a.pdf"),
          QStringLiteral("--size=800x600")},
         "does not apply to a .pdf"},
        {{q, QStringLiteral("--render=d.txt"), QStringLiteral("a.png"), QStringLiteral("--size")},
         "size"},
        {{q, QStringLiteral("--legacy-encoding")}, "legacy-encoding"},
        {{q, QStringLiteral("--legacy-encoding"), QStringLiteral("cp-nonesuch")},
         "--legacy-encoding: 'cp-nonesuch' is not a code page"},
        {{q, QStringLiteral("--legacy-encoding=")}, "'' is not a code page"},
        {{q, QStringLiteral("--legacy-encoding=UTF-16")}, "'UTF-16' is not a code page"},
        {{q, QStringLiteral("--legacy-encoding=windows-1250"),
          QStringLiteral("--legacy-encoding=windows-1251")},
         "more than once"},
        // The service logs on: nothing that ends, opens a desktop entry or a
        // window platform goes with it.
        {{q, QStringLiteral("--service"), QStringLiteral("--offscreen")}, "--service goes alone"},
        {{q, QStringLiteral("--service"), QStringLiteral("--autostart=on")},
         "--service goes alone"},
        {{q, QStringLiteral("--autostart=off"), QStringLiteral("--service")},
         "--service goes alone"},
        {{q, QStringLiteral("--service"), QStringLiteral("--list-ports")}, "--service goes alone"},
        {{q, QStringLiteral("--service"), QStringLiteral("--render"), QStringLiteral("d.txt"),
          QStringLiteral("a.png")},
         "--service goes alone"},
        {{q, QStringLiteral("--service"), QStringLiteral("--export"), QStringLiteral("2026-11-01"),
          QStringLiteral("2026-11-30"), QStringLiteral("o.csv")},
         "--service goes alone"},
        {{q, QStringLiteral("--service"), QStringLiteral("--render-range"),
          QStringLiteral("2026-11-01"), QStringLiteral("2026-11-30"), QStringLiteral("o.png")},
         "--service goes alone"},
        {{q, QStringLiteral("--service"), QStringLiteral("--report"), QStringLiteral("2026-11-01"),
          QStringLiteral("2026-11-30"), QStringLiteral("o.pdf")},
         "--service goes alone"},
        {{q, QStringLiteral("--service"), QStringLiteral("stray")}, "Unexpected argument 'stray'"},
        {{q, QStringLiteral("--service=yes")}, "service"},
    };
    for (const auto &[arguments, why] : cases) {
        const CommandLine line = CommandLine::parse(arguments);
        EXPECT_TRUE(line.error.contains(QString::fromUtf8(why)))
            << arguments.join(QLatin1Char(' ')).toStdString() << ": " << line.error.toStdString();
    }
}

TEST(CommandLine, ListPortsWithTheDataFolderItsLinksAreIn)
{
    const QString q = QStringLiteral("quenovars");
    // `--list-ports` still accepts a data folder, whose value is kept as given.
    const std::tuple<QStringList, bool, const char *> cases[] = {
        {{q}, false, ""},
        {{q, QStringLiteral("--list-ports")}, true, ""},
        {{q, QStringLiteral("--data-dir=/srv/p"), QStringLiteral("--list-ports")}, true, "/srv/p"},
    };
    for (const auto &[arguments, listPorts, dataDir] : cases) {
        const CommandLine line = CommandLine::parse(arguments);
        const std::string name = arguments.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(line.error, QString()) << name;
        EXPECT_EQ(line.listPorts, listPorts) << name;
        EXPECT_EQ(line.dataDir, QString::fromLatin1(dataDir)) << name;
    }
}

TEST(CommandLine, LegacyEncodingNamesTheCodePageOfOldFiles)
{
    const QString q = QStringLiteral("quenovars");
    // The encoding name is stored as typed, such as `cp1250`, and may sit beside `--offscreen`,
    // `--render` or `--autostart`.
    const std::pair<QStringList, const char *> cases[] = {
        {{q}, ""},
        {{q, QStringLiteral("--legacy-encoding"), QStringLiteral("windows-1250")}, "windows-1250"},
        {{q, QStringLiteral("--legacy-encoding=ISO-8859-2"), QStringLiteral("--offscreen")},
         "ISO-8859-2"},
        {{q, QStringLiteral("--render"), QStringLiteral("d.txt"), QStringLiteral("d.pdf"),
          QStringLiteral("--legacy-encoding=windows-1251")},
         "windows-1251"},
        {{q, QStringLiteral("--autostart=on"), QStringLiteral("--legacy-encoding=cp1250")},
         "cp1250"},
    };
    for (const auto &[arguments, encoding] : cases) {
        const CommandLine line = CommandLine::parse(arguments);
        const std::string name = arguments.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(line.error, QString()) << name;
        EXPECT_EQ(line.legacyEncoding, QString::fromLatin1(encoding)) << name;
    }
}

TEST(CommandLine, RenderTakesADayFileAnImageAndItsSize)
{
    const QString q = QStringLiteral("quenovars");
    const QString render = QStringLiteral("--render");
    struct Case
    {
        QStringList arguments;
        const char *day, *image;
        // An invalid size is expected when `--size` is absent.
        QSize size; // invalid: the usual size
    };
    // The image extension is matched without regard to case (`Day.SVG`), and so is the size
    // separator (`64X8192`).
    const Case cases[] = {
        {{q, render, QStringLiteral("240131.txt"), QStringLiteral("day.png")},
         "240131.txt",
         "day.png",
         {}},
        // The image may come first, and options after it.
        {{q, QStringLiteral("out/Day.SVG"), QStringLiteral("--render=Log/240131.txt"),
          QStringLiteral("--size=1920x800")},
         "Log/240131.txt",
         "out/Day.SVG",
         {1920, 800}},
        {{q, render, QStringLiteral("a.txt"), QStringLiteral("a.pdf"),
          QStringLiteral("--offscreen")},
         "a.txt",
         "a.pdf",
         {}},
        {{q, render, QStringLiteral("a.txt"), QStringLiteral("a.png"), QStringLiteral("--size"),
          QStringLiteral("64X8192")},
         "a.txt",
         "a.png",
         {64, 8192}},
    };
    for (const Case &c : cases) {
        const CommandLine line = CommandLine::parse(c.arguments);
        const std::string name = c.arguments.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(line.error, QString()) << name;
        EXPECT_EQ(line.renderDay, QString::fromUtf8(c.day)) << name;
        EXPECT_EQ(line.renderImage, QString::fromUtf8(c.image)) << name;
        EXPECT_EQ(line.renderSize, c.size) << name;
    }
    // Without `--render` no day file is set.
    EXPECT_EQ(CommandLine::parse({q}).renderDay, QString());
}

TEST(CommandLine, ExportTakesTwoDaysAFileAndAFormat)
{
    const QString q = QStringLiteral("quenovars");
    const QString exportOption = QStringLiteral("--export");
    struct Case
    {
        QStringList arguments;
        QDate from, to;
        const char *file;
        bool influx;
    };
    // A one-day range (from equal to to) and a range across a year end are both taken, and
    // `--format` may come before `--export`.
    const Case cases[] = {
        {{q, exportOption, QStringLiteral("2026-12-01"), QStringLiteral("2026-12-31"),
          QStringLiteral("dec.csv")},
         {2026, 12, 1},
         {2026, 12, 31},
         "dec.csv",
         false},
        // One day; the format and the folder around it.
        {{q, QStringLiteral("--format=influx"), QStringLiteral("--export=2024-02-29"),
          QStringLiteral("2024-02-29"), QStringLiteral("out/leap.lp"), QStringLiteral("--data-dir"),
          QStringLiteral("/srv/q")},
         {2024, 2, 29},
         {2024, 2, 29},
         "out/leap.lp",
         true},
        {{q, exportOption, QStringLiteral("2025-12-31"), QStringLiteral("2026-01-01"),
          QStringLiteral("x"), QStringLiteral("--format"), QStringLiteral("csv")},
         {2025, 12, 31},
         {2026, 1, 1},
         "x",
         false},
    };
    for (const Case &c : cases) {
        const CommandLine line = CommandLine::parse(c.arguments);
        const std::string name = c.arguments.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(line.error, QString()) << name;
        EXPECT_EQ(line.exportFrom, c.from) << name;
        EXPECT_EQ(line.exportTo, c.to) << name;
        EXPECT_EQ(line.exportFile, QString::fromUtf8(c.file)) << name;
        EXPECT_EQ(line.exportInflux, c.influx) << name;
    }

    // Each string fails the strict form or the calendar. 2026 has no 29 February, month 1 lacks
    // its leading zero, and the year has two digits. Others add a time, are a word, use month 00
    // or start with a space.
    for (const char *day : {"2026-02-29", "2026-1-05", "26-01-05", "2026-01-05T00:00", "today",
                            "2026-00-10", " 2026-01-05"}) {
        const CommandLine line =
            CommandLine::parse({q, exportOption, QString::fromUtf8(day),
                                QStringLiteral("2026-12-31"), QStringLiteral("out.csv")});
        EXPECT_TRUE(line.error.contains(QStringLiteral("YYYY-MM-DD")))
            << day << ": " << line.error.toStdString();
    }
    struct Wrong
    {
        QStringList arguments;
        const char *says;
    };
    // The first day after the last is refused, as are a missing or extra positional word and
    // `--format` without `--export`. An unknown format is refused, and so is `--export` mixed with
    // another command.
    const Wrong wrong[] = {
        {{q, exportOption, QStringLiteral("2026-12-02"), QStringLiteral("2026-12-01"),
          QStringLiteral("o.csv")},
         "is after the last day"},
        {{q, exportOption, QStringLiteral("2026-12-01"), QStringLiteral("2026-12-02")},
         "--export FROM TO OUT"},
        {{q, exportOption, QStringLiteral("2026-12-01"), QStringLiteral("2026-12-02"),
          QStringLiteral("o.csv"), QStringLiteral("extra")},
         "Unexpected argument 'extra'"},
        {{q, QStringLiteral("--format"), QStringLiteral("influx")}, "--format goes with --export"},
        {{q, exportOption, QStringLiteral("2026-12-01"), QStringLiteral("2026-12-02"),
          QStringLiteral("o.csv"), QStringLiteral("--format=json")},
         "csv or influx, not 'json'"},
        {{q, exportOption, QStringLiteral("2026-12-01"), QStringLiteral("2026-12-02"),
          QStringLiteral("o.csv"), QStringLiteral("--autostart=on")},
         "--export goes alone"},
        {{q, QStringLiteral("--list-ports"), exportOption, QStringLiteral("2026-12-01"),
          QStringLiteral("2026-12-02"), QStringLiteral("o.csv")},
         "--list-ports goes alone"},
    };
    for (const Wrong &w : wrong) {
        const CommandLine line = CommandLine::parse(w.arguments);
        EXPECT_TRUE(line.error.contains(QString::fromUtf8(w.says)))
            << w.arguments.join(QLatin1Char(' ')).toStdString() << ": " << line.error.toStdString();
    }
}

// --render-range: days, the image and its size; a wrong line says what.
TEST(CommandLine, RenderRangeTakesTwoDaysAndAnImage)
{
    const QString q = QStringLiteral("quenovars");
    const QString option = QStringLiteral("--render-range");
    // `--render-range` fills its own date fields but shares `renderImage` and `renderSize` with
    // `--render`.
    const CommandLine good = CommandLine::parse(
        {q, option, QStringLiteral("2026-11-15"), QStringLiteral("2026-12-14"),
         QStringLiteral("month.svg"), QStringLiteral("--size"), QStringLiteral("1600x600")});
    EXPECT_TRUE(good.error.isEmpty()) << good.error.toStdString();
    EXPECT_EQ(good.renderRangeFrom, QDate(2026, 11, 15));
    EXPECT_EQ(good.renderRangeTo, QDate(2026, 12, 14));
    EXPECT_EQ(good.renderImage, QStringLiteral("month.svg"));
    EXPECT_EQ(good.renderSize, QSize(1600, 600));
    const struct
    {
        QStringList arguments;
        const char *says;
    } wrong[] = {
        {{q, option, QStringLiteral("2026-12-14"), QStringLiteral("2026-11-15"),
          QStringLiteral("o.png")},
         "is after the last day"},
        {{q, option, QStringLiteral("2026-13-01"), QStringLiteral("2026-12-14"),
          QStringLiteral("o.png")},
         "takes days as YYYY-MM-DD"},
        {{q, option, QStringLiteral("2026-11-15"), QStringLiteral("2026-12-14"),
          QStringLiteral("o.csv")},
         "writes a .png, .svg or .pdf"},
        {{q, option, QStringLiteral("2026-11-15"), QStringLiteral("o.png")},
         "--render-range FROM TO OUT"},
        {{q, option, QStringLiteral("2026-11-15"), QStringLiteral("2026-12-14"),
          QStringLiteral("o.pdf"), QStringLiteral("--size"), QStringLiteral("800x600")},
         "does not apply to a .pdf"},
    };
    for (const auto &w : wrong) {
        const CommandLine line = CommandLine::parse(w.arguments);
        EXPECT_TRUE(line.error.contains(QString::fromUtf8(w.says)))
            << w.arguments.join(QLatin1Char(' ')).toStdString() << ": " << line.error.toStdString();
    }
}

// --report: days and a PDF; it goes alone.
TEST(CommandLine, ReportTakesTwoDaysAndAPdf)
{
    const QString q = QStringLiteral("quenovars");
    const QString option = QStringLiteral("--report");
    // `--report` accepts a data folder beside its two days and PDF.
    const CommandLine good =
        CommandLine::parse({q, option, QStringLiteral("2026-11-01"), QStringLiteral("2026-11-30"),
                            QStringLiteral("november.pdf"), QStringLiteral("--data-dir=/srv/q")});
    EXPECT_TRUE(good.error.isEmpty()) << good.error.toStdString();
    EXPECT_EQ(good.reportFrom, QDate(2026, 11, 1));
    EXPECT_EQ(good.reportTo, QDate(2026, 11, 30));
    EXPECT_EQ(good.reportFile, QStringLiteral("november.pdf"));
    const struct
    {
        QStringList arguments;
        const char *says;
    } wrong[] = {
        {{q, option, QStringLiteral("2026-11-30"), QStringLiteral("2026-11-01"),
          QStringLiteral("o.pdf")},
         "is after the last day"},
        {{q, option, QStringLiteral("2026-11-01"), QStringLiteral("2026-11-31"),
          QStringLiteral("o.pdf")},
         "takes days as YYYY-MM-DD"},
        {{q, option, QStringLiteral("2026-11-01"), QStringLiteral("2026-11-30"),
          QStringLiteral("o.png")},
         "writes a .pdf file"},
        {{q, option, QStringLiteral("2026-11-01"), QStringLiteral("o.pdf")},
         "--report FROM TO OUT"},
        {{q, option, QStringLiteral("2026-11-01"), QStringLiteral("2026-11-30"),
          QStringLiteral("o.pdf"), QStringLiteral("--size"), QStringLiteral("800x600")},
         "--report goes alone"},
    };
    for (const auto &w : wrong) {
        const CommandLine line = CommandLine::parse(w.arguments);
        EXPECT_TRUE(line.error.contains(QString::fromUtf8(w.says)))
            << w.arguments.join(QLatin1Char(' ')).toStdString() << ": " << line.error.toStdString();
    }
}

TEST(CommandLine, ImageSizesOutsideTheBoundsAreRefused)
{
    // Each side must be a plain decimal from 64 to 8192. 63 and 8193 fall just outside, and the
    // other forms are refused for sign, missing part, wrong separator, exponent, padding or
    // suffix. A width too large for an integer is refused the same way.
    for (const char *size :
         {"63x100", "100x63", "8193x100", "100x8193", "0x0", "-100x100", "100", "100x", "x100",
          "100*100", "1e3x100", " 100x100", "100x100px", "99999999999x1"}) {
        const CommandLine line = CommandLine::parse(
            {QStringLiteral("quenovars"), QStringLiteral("--render"), QStringLiteral("d.txt"),
             QStringLiteral("d.png"), QStringLiteral("--size"), QString::fromUtf8(size)});
        EXPECT_TRUE(line.error.contains(QStringLiteral("from 64 to 8192")))
            << size << ": " << line.error.toStdString();
    }
}

TEST(CommandLine, HelpNamesEveryOption)
{
    // The help text is filled even for a bare program name.
    const QString help = CommandLine::parse({QStringLiteral("quenovars")}).helpText;
    for (const char *option :
         {"--help", "--version", "--data-dir <dir>", "--autostart <on|off>", "--offscreen",
          "--render <dayfile> <out>", "--size <WxH>", "default 1280x560",
          "--legacy-encoding <name>", "default windows-1252", "--list-ports",
          "--export <from> <to> <out>", "--format <csv|influx>", "--render-range <from> <to> <out>",
          "--service Log with no window and no display"})
        // (However the lines wrap.)
        EXPECT_TRUE(help.simplified().contains(QString::fromUtf8(option))) << option << "\n"
                                                                           << help.toStdString();
}

// Day files are named yymmdd: a run of days that would meet one file under
// two years, or days whose moments overflow the nanosecond counter, are
// refused by every command that reads days, and the longest run still
// allowed is taken.
TEST(CommandLine, RangesTheFileNamesCannotTellApartAreRefused)
{
    const QString q = QStringLiteral("quenovars");
    struct Case
    {
        const char *from, *to;
        const char *says; // "" when the run is taken
    };
    // 1926-10-26 and 2026-10-26 share the name 261026, so a run holding both is refused. Starting
    // a day later, at 1926-10-27, is the longest run taken. 2100 is not a leap year, so 000229
    // appears once up to 2100-02-28, but 2100-03-01 repeats 000301 from 2000. 040229 exists in
    // both 2004 and 2104. On the nanosecond side, 1678-01-01 and 2262-04-10 are the outermost days
    // taken.
    const Case cases[] = {
        {"1926-10-24", "2026-10-26", "same file"},
        {"1926-10-26", "2026-10-26", "same file"},
        {"1926-10-27", "2026-10-26", ""},
        // No 29 February in 2100: the run up to 28 February meets no day twice.
        {"2000-02-29", "2100-02-28", ""},
        {"2000-02-29", "2100-03-01", "same file"},
        {"2004-02-29", "2104-02-29", "same file"},
        {"1677-12-31", "1678-01-02", "nanoseconds since 1970"},
        {"1678-01-01", "1678-01-02", ""},
        {"2262-04-10", "2262-04-10", ""},
        {"2262-04-10", "2262-04-11", "nanoseconds since 1970"},
        {"9999-12-30", "9999-12-31", "nanoseconds since 1970"},
    };
    const struct
    {
        const char *option;
        const char *file;
    } commands[] = {{"--export", "o.csv"}, {"--render-range", "o.png"}, {"--report", "o.pdf"}};
    // Every command that reads a range of days must apply the same limits.
    for (const auto &command : commands) {
        for (const Case &c : cases) {
            const CommandLine line =
                CommandLine::parse({q, QString::fromUtf8(command.option), QString::fromUtf8(c.from),
                                    QString::fromUtf8(c.to), QString::fromUtf8(command.file)});
            const std::string name = std::string(command.option) + " " + c.from + " " + c.to;
            // An empty phrase means the run must parse with no error. Otherwise the error starts
            // with the option's name and a colon, then contains the phrase.
            if (*c.says == 0) {
                EXPECT_EQ(line.error, QString()) << name;
                continue;
            }
            EXPECT_TRUE(line.error.startsWith(QString::fromUtf8(command.option) + QLatin1Char(':')))
                << name << ": " << line.error.toStdString();
            EXPECT_TRUE(line.error.contains(QString::fromUtf8(c.says)))
                << name << ": " << line.error.toStdString();
        }
    }
}

TEST(PlatformChoice, OffscreenWhenAskedOrWithoutDisplay)
{
    struct Case
    {
        bool option;
        const char *display, *wayland, *qpa;
        const char *platform;
    };
    // Here `--offscreen` forces offscreen even when a platform is already set. With it absent, any
    // display, Wayland or platform value leaves the platform empty. Only when all three are empty
    // is offscreen chosen on its own.
    const Case cases[] = {
        {true, ":0", "", "", "offscreen"}, {false, ":0", "", "", ""},
        {false, "", "wayland-0", "", ""},  {false, "", "", "xcb", ""},
        {false, "", "", "", "offscreen"},  {true, "", "", "xcb", "offscreen"},
    };
    for (const Case &c : cases) {
        const PlatformChoice choice =
            PlatformChoice::choose(c.option, QString::fromUtf8(c.display),
                                   QString::fromUtf8(c.wayland), QString::fromUtf8(c.qpa));
        EXPECT_EQ(choice.platform, QString::fromUtf8(c.platform))
            << c.display << c.wayland << c.qpa;
        // A message comes exactly when a platform is chosen, and it always mentions that logging
        // goes on.
        EXPECT_EQ(choice.message.isEmpty(), choice.platform.isEmpty());
        if (!choice.message.isEmpty()) {
            EXPECT_TRUE(choice.message.contains(QStringLiteral("still logged")));
        }
    }
}

} // namespace
