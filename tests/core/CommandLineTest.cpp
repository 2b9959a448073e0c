/*
 * Checks CommandLine::parse over whole argument lists, program name first: the flags it sets, the
 * --data-dir and --autostart values in both the separate and the = form, the error text for bad
 * lines and the help text. PlatformChoice::choose is checked alongside it; it decides when to run
 * offscreen and gives a message whenever it does.
 */
#include "core/CommandLine.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

TEST(CommandLine, OptionsAndValues)
{
    using A = CommandLine::Autostart;
    struct Case
    {
        QStringList arguments;
        bool help, version, offscreen;
        const char *dataDir;
        A autostart;
    };
    const QString q = QStringLiteral("quenovars");
    // A line without --autostart leaves it Unchanged; --data-dir takes its folder either as the
    // next argument or after =.
    const Case cases[] = {
        {{q}, false, false, false, "", A::Unchanged},
        {{q, QStringLiteral("--help")}, true, false, false, "", A::Unchanged},
        {{q, QStringLiteral("-h")}, true, false, false, "", A::Unchanged},
        {{q, QStringLiteral("--version")}, false, true, false, "", A::Unchanged},
        {{q, QStringLiteral("--offscreen")}, false, false, true, "", A::Unchanged},
        {{q, QStringLiteral("--data-dir"), QStringLiteral("/srv/p")},
         false,
         false,
         false,
         "/srv/p",
         A::Unchanged},
        {{q, QStringLiteral("--data-dir=/srv/p"), QStringLiteral("--offscreen")},
         false,
         false,
         true,
         "/srv/p",
         A::Unchanged},
        {{q, QStringLiteral("--autostart"), QStringLiteral("on")}, false, false, false, "", A::On},
        {{q, QStringLiteral("--autostart=off")}, false, false, false, "", A::Off},
    };
    for (const Case &c : cases) {
        const CommandLine line = CommandLine::parse(c.arguments);
        const std::string name = c.arguments.join(QLatin1Char(' ')).toStdString();
        // A valid line leaves the error empty.
        EXPECT_EQ(line.error, QString()) << name;
        EXPECT_EQ(line.help, c.help) << name;
        EXPECT_EQ(line.version, c.version) << name;
        EXPECT_EQ(line.offscreen, c.offscreen) << name;
        EXPECT_EQ(line.dataDir, QString::fromUtf8(c.dataDir)) << name;
        EXPECT_EQ(line.autostart, c.autostart) << name;
    }
}

TEST(CommandLine, WrongLinesSayWhy)
{
    const QString q = QStringLiteral("quenovars");
    // Each bad line must name its fault somewhere in the error: an unknown option, a value missing
    // at the end, an autostart value other than on or off, an empty folder after =, a repeated
    // --data-dir and a bare word.
    const std::pair<QStringList, const char *> cases[] = {
        {{q, QStringLiteral("--frobnicate")}, "frobnicate"},
        {{q, QStringLiteral("-x")}, "x"},
        {{q, QStringLiteral("--autostart")}, "autostart"},
        {{q, QStringLiteral("--autostart"), QStringLiteral("yes")}, "on or off, not 'yes'"},
        {{q, QStringLiteral("--data-dir")}, "data-dir"},
        {{q, QStringLiteral("--data-dir=")}, "needs a folder"},
        {{q, QStringLiteral("--data-dir=a"), QStringLiteral("--data-dir=b")}, "more than once"},
        {{q, QStringLiteral("stray")}, "Unexpected argument 'stray'"},
    };
    for (const auto &[arguments, why] : cases) {
        const CommandLine line = CommandLine::parse(arguments);
        EXPECT_TRUE(line.error.contains(QString::fromUtf8(why)))
            << arguments.join(QLatin1Char(' ')).toStdString() << ": " << line.error.toStdString();
    }
}

TEST(CommandLine, HelpNamesEveryOption)
{
    // The help text is built even for a line with no options.
    const QString help = CommandLine::parse({QStringLiteral("quenovars")}).helpText;
    for (const char *option :
         {"--help", "--version", "--data-dir <dir>", "--autostart <on|off>", "--offscreen"})
        EXPECT_TRUE(help.contains(QString::fromUtf8(option))) << option << "\n"
                                                              << help.toStdString();
}

TEST(PlatformChoice, OffscreenWhenAskedOrWithoutDisplay)
{
    struct Case
    {
        bool option;
        const char *display, *wayland, *qpa;
        const char *platform;
    };
    // Offscreen is chosen when asked for, or when the display, wayland and qpa values are all
    // empty; asking wins even over qpa set to xcb.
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
        // A message comes with a chosen platform and only then.
        EXPECT_EQ(choice.message.isEmpty(), choice.platform.isEmpty());
        if (!choice.message.isEmpty()) {
            EXPECT_TRUE(choice.message.contains(QStringLiteral("still logged")));
        }
    }
}

} // namespace
