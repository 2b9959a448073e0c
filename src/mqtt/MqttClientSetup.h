#pragma once

#include "mqtt/MqttSettings.h"

#include <QString>

struct mosquitto;
class MqttReasons;

// The login and TLS a client of the broker is given, the same for the link
// and for the settings dialog's connection test: the broker must prove it is
// the host named, its certificate checked against the CA file (or the
// system's authorities) and the host name, always.
namespace MqttClientSetup {

// Empty when the client is set up; otherwise why not, in `reasons`' words.
QString apply(mosquitto *client, const MqttSettings &settings, const MqttReasons &reasons);

// For the thread a client runs on: a broker that goes away while a TLS record
// is being written would otherwise end the whole program with SIGPIPE; the
// write fails instead, and the client says so.
void ignoreBrokenPipeOnThisThread();

} // namespace MqttClientSetup
