#pragma once

#include "core/Outcome.h"
#include "mqtt/MqttSettings.h"

#include <QString>
#include <QStringList>

// The publishing settings' own file, ExeName + "Mqtt.ini" beside the other
// files, in the INI form most tools of the field write:
//
//   [broker]
//   host=192.168.1.20
//   port=1883
//   topic=quenovars/line3/panel1
//   username=logger
//   password="secret, with a comma"
//   tls=true
//   ca_file=plant-ca.pem
//   qos=1
//   max_rate=50
//
// A relative ca_file is taken from the folder of the file.
namespace MqttSettingsFile {

struct Loaded
{
    bool found = false; // the file exists
    // The file was read, or why it counts as missing (no regular file, not
    // an INI file...); nothing is published then.
    Outcome read = Outcome::success();
    MqttSettings settings;
    // Values that cannot be used, in the operator's words; while there are
    // any nothing is sent, the readings wait in the outbox.
    QStringList problems;
    // A password that other users of the machine can read.
    QString warning;
    // Sections and keys this program does not know (a typing error, most
    // likely), each named once; they change nothing.
    QStringList unknown;
};

// `machineName` makes the default topic.
Loaded load(const QString &path, const QString &machineName);

// The status line's note on the file at `path` as loaded: why it was not
// used, or the sections and keys it holds that this program does not know;
// empty when there is nothing to say (no file at all is a choice).
QString note(const QString &path, const Loaded &loaded);

// Writes the file readable by its owner only (0600), before any secret is in it.
Outcome save(const QString &path, const MqttSettings &settings);

} // namespace MqttSettingsFile
