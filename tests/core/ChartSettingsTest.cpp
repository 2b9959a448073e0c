/*
 * Checks that ChartSettings::load reads the unit from the [chart] section of an INI file and falls
 * back to °C, and that save followed by load gives back a typed unit.
 */
#include "core/ChartSettings.h"
#include "support/TempProgramFolder.h"

#include <gtest/gtest.h>

namespace {

TEST(ChartSettings, TheUnitAsTheFileHoldsItElseTheDefault)
{
    struct Case
    {
        const char *name;
        QByteArray file; // none when empty
        QString unit;
    };
    // Quotes and outer blanks are stripped, an empty value gives no unit rather than the default,
    // 500 characters are cut to 20, and bytes without a [chart] section fall back to °C.
    const Case cases[] = {
        {"no file", {}, QStringLiteral("°C")},
        {"another unit", "[chart]\nunit=°F\n", QStringLiteral("°F")},
        {"quoted, with blanks", "[chart]\nunit=\" m³/h \"\n", QStringLiteral("m³/h")},
        {"none wanted", "[chart]\nunit=\n", QString()},
        {"no key", "[chart]\n", QStringLiteral("°C")},
        {"another section", "[broker]\nunit=K\n", QStringLiteral("°C")},
        {"far too long", "[chart]\nunit=" + QByteArray(500, 'x') + "\n", QString(20, u'x')},
        {"not text", QByteArray("\x01\x02\x03unit=K", 9), QStringLiteral("°C")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempProgramFolder folder;
        const QString path = folder.file(QStringLiteral("quenovarsChart.ini"));
        if (!c.file.isEmpty())
            folder.write(QStringLiteral("quenovarsChart.ini"), c.file);
        EXPECT_EQ(ChartSettings::load(path).unit, c.unit);
    }
}

TEST(ChartSettings, SavedReadsBackAsTyped)
{
    TempProgramFolder folder;
    const QString path = folder.file(QStringLiteral("quenovarsChart.ini"));
    // Quotes, commas, a backslash, a semicolon and an equals sign must survive the round trip, as
    // must an empty unit.
    for (const QString &unit : {QStringLiteral("°C"), QStringLiteral("a \"b\", c\\d; e=f"),
                                QString(), QStringLiteral("bar\nx")}) {
        ChartSettings settings;
        settings.unit = unit;
        ASSERT_TRUE(settings.save(path).ok);
        // A line break cannot be part of a unit.
        EXPECT_EQ(ChartSettings::load(path).unit, QString(unit).remove(QLatin1Char('\n')));
    }
}

} // namespace
