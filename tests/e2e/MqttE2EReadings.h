#pragma once

#include "mqtt/MqttSettingsFile.h"
#include "mqtt/ReadingMessage.h"

#include <QDateTime>

// The readings and settings the end-to-end tests of publishing send to a
// broker of their own.
namespace MqttE2EReadings {

// Reading `i`, a second after reading i - 1, its first value i.
inline ReadingMessage reading(int i)
{
    ReadingMessage m;
    m.time = QDateTime(QDate(2024, 12, 3), QTime(9, 7)).addSecs(i);
    m.values = {float(i), 0.5f, std::nullopt, -1};
    m.labels = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")};
    m.panel = QStringLiteral("Sim");
    return m;
}

// Publishing to the broker listening on 127.0.0.1:`port`, to `topic`.
inline MqttSettingsFile::Loaded settingsFor(quint16 port, const QString &topic)
{
    MqttSettingsFile::Loaded loaded;
    loaded.found = true;
    loaded.settings.host = QStringLiteral("127.0.0.1");
    loaded.settings.port = port;
    loaded.settings.topic = topic;
    return loaded;
}

} // namespace MqttE2EReadings
