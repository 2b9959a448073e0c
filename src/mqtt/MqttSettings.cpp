/*
 * Builds the default topic from the machine's name, made fit to be one topic level.
 */
#include "mqtt/MqttSettings.h"

QString MqttSettings::defaultTopic(const QString &machineName)
{
    QString level = machineName.trimmed();
    for (QChar &c : level) {
        if (c == QLatin1Char('/') || c == QLatin1Char('+') || c == QLatin1Char('#') ||
            c.isSpace() || c.unicode() < 0x20)
            c = QLatin1Char('_');
    }
    if (level.isEmpty())
        level = QStringLiteral("localhost");
    return QStringLiteral("quenovars/%1/panel1").arg(level);
}
