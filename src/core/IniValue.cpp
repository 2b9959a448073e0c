/*
 * Reads INI values as typed: a value QSettings split at commas is joined again, and a switch word
 * becomes true, false or no value.
 */
#include "core/IniValue.h"

#include <QStringList>
#include <QVariant>

QString IniValue::text(const QSettings &file, const QString &key)
{
    const QVariant value = file.value(key);
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

std::optional<bool> IniValue::toSwitch(const QString &value)
{
    const QString v = value.trimmed().toLower();
    if (v == QLatin1String("true") || v == QLatin1String("yes") || v == QLatin1String("on") ||
        v == QLatin1String("1"))
        return true;
    if (v == QLatin1String("false") || v == QLatin1String("no") || v == QLatin1String("off") ||
        v == QLatin1String("0") || v.isEmpty())
        return false;
    // A word such as "2" or "maybe" gives no value, not false.
    return std::nullopt;
}
