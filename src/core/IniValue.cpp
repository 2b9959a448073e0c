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
