/*
 * Reads and writes the chart's unit in a one-key INI file. load() keeps the default unit whenever
 * the file cannot be read, is not text or does not parse. Both load() and save() pass the unit
 * through cleaned(), so it never holds control characters or outer blanks, or goes past
 * MaxUnitLength.
 */
#include "core/ChartSettings.h"

#include "core/FileText.h"
#include "core/IniValue.h"
#include "core/SmallIniFile.h"

#include <QSettings>

namespace {
const QString Section = QStringLiteral("chart");
const QString UnitKey = QStringLiteral("unit");

// One short line of text: no control characters, no blanks at either end.
QString cleaned(QString unit)
{
    unit.removeIf([](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
    return unit.trimmed().left(ChartSettings::MaxUnitLength);
}
} // namespace

ChartSettings ChartSettings::load(const QString &path)
{
    ChartSettings settings;
    const SmallIniFile small(path);
    // When the read fails or the bytes are not text, the default unit stays.
    if (!small.read().ok || !FileText::isText(small.bytes()))
        return settings;
    QSettings file(small.readPath(), QSettings::IniFormat);
    if (file.status() != QSettings::NoError)
        return settings;
    file.beginGroup(Section);
    if (file.contains(UnitKey))
        settings.unit = cleaned(IniValue::text(file, UnitKey));
    file.endGroup();
    return settings;
}

Outcome ChartSettings::save(const QString &path) const
{
    // Quoted, so that blanks and any sign read back as typed.
    QString value = cleaned(unit);
    // Backslashes are doubled before quotes are escaped, so the backslash added for a quote is not
    // doubled again: a"b is written as a\"b.
    value.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    value.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return FileText::replaceFile(path, QLatin1Char('[') + Section + QStringLiteral("]\n") +
                                           UnitKey + QStringLiteral("=\"") + value +
                                           QStringLiteral("\"\n"));
}
