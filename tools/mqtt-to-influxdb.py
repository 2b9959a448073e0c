#!/usr/bin/python3
"""Keeps the loggers' readings in InfluxDB 1.x, from the plant's MQTT broker.

A historian as the broker should see one: a persistent session (a fixed
client id, clean session off) subscribed with QoS 1, so that the broker keeps
what the loggers publish while this program or InfluxDB is away. A reading is
acknowledged to the broker only once InfluxDB has written it: when a write
fails this program ends before the acknowledgement, and the broker delivers
the reading again to the next run (start it from a service that restarts it).

Each reading becomes one point of the measurement "temperature" at the
reading's own time, tagged with the panel's label, with the fields value1 to
value4 (a value the panel did not give is left out) and seq. A reading that
comes twice (QoS 1 is at least once) writes the same point again, which
InfluxDB keeps once.

Debian 12: apt install mosquitto influxdb python3-paho-mqtt
    mqtt-to-influxdb.py --broker localhost --topic 'quenovars/+/panel1' \
        --influxdb http://localhost:8086 --database quenovars
"""

import argparse
import datetime
import json
import os
import sys
import urllib.error
import urllib.parse
import urllib.request

import paho.mqtt.client as mqtt


def tag_text(text):
    """A tag value as line protocol needs it: commas, blanks and = escaped."""
    for c in ("\\", ",", " ", "="):
        text = text.replace(c, "\\" + c)
    return text or "-"


def point(payload):
    """One line of line protocol for a reading, or None when it is no reading."""
    try:
        reading = json.loads(payload)
        when = datetime.datetime.fromisoformat(reading["time"])
        seq = int(reading["seq"])
        values = reading["values"]
    except (ValueError, KeyError, TypeError):
        return None
    if when.tzinfo is None:
        return None
    fields = [
        "value%d=%r" % (i + 1, float(v))
        for i, v in enumerate(values[:4])
        if isinstance(v, (int, float)) and not isinstance(v, bool)
    ]
    fields.append("seq=%di" % seq)
    seconds = int(when.timestamp())
    return "temperature,panel=%s %s %d" % (
        tag_text(str(reading.get("panel", ""))),
        ",".join(fields),
        seconds,
    )


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--broker", default="localhost")
    parser.add_argument("--port", type=int, default=1883)
    parser.add_argument("--topic", default="quenovars/+/panel1")
    parser.add_argument("--client-id", default="influxdb-quenovars")
    parser.add_argument("--influxdb", default="http://localhost:8086")
    parser.add_argument("--database", default="quenovars")
    args = parser.parse_args()

    write_url = "%s/write?%s" % (
        args.influxdb.rstrip("/"),
        urllib.parse.urlencode({"db": args.database, "precision": "s"}),
    )

    def on_connect(client, _userdata, _flags, rc):
        if rc != 0:
            sys.exit("the broker refused the connection: %s" % mqtt.connack_string(rc))
        client.subscribe(args.topic, qos=1)

    def on_message(_client, _userdata, message):
        if message.topic.endswith("/status"):
            return
        line = point(message.payload)
        if line is None:
            print("not a reading on %s, skipped" % message.topic, file=sys.stderr)
            return
        try:
            request = urllib.request.Request(write_url, data=line.encode("utf-8"), method="POST")
            with urllib.request.urlopen(request, timeout=10):
                pass
        except (urllib.error.URLError, OSError) as error:
            # Ends before the broker is told the reading arrived: it comes
            # again to the next run.
            print("InfluxDB did not take a reading: %s" % error, file=sys.stderr)
            sys.stderr.flush()
            os._exit(1)

    client = mqtt.Client(client_id=args.client_id, clean_session=False)
    client.on_connect = on_connect
    client.on_message = on_message
    client.connect(args.broker, args.port, keepalive=60)
    client.loop_forever()


if __name__ == "__main__":
    main()
