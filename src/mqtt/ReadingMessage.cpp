/*
 * Builds a reading's message from the day log's parallel arrays, then writes it as JSON text by
 * hand. fromReading keeps only the channels marked given; json joins the members in a fixed order
 * with seq last.
 */
#include "mqtt/ReadingMessage.h"

#include "core/ClockFormats.h"
#include "core/JsonText.h"

ReadingMessage ReadingMessage::fromReading(const QDateTime &when, const std::array<float, 4> &temp,
                                           const std::array<bool, 4> &given,
                                           const std::array<QString, 4> &labels,
                                           const QString &panel)
{
    ReadingMessage message;
    message.time = when;
    for (size_t k = 0; k < temp.size(); ++k) {
        // A channel not given keeps its empty optional, whatever temp holds there.
        if (given[k])
            message.values[k] = temp[k];
    }
    message.labels = labels;
    message.panel = panel;
    return message;
}

QByteArray ReadingMessage::json(qint64 seq) const
{
    QByteArray out =
        "{\"time\":" + JsonText::string(ClockFormats::withOffset(time)) + ",\"values\":[";
    for (size_t k = 0; k < values.size(); ++k) {
        // A comma goes before every element but the first, so four values take three commas.
        if (k > 0)
            out += ',';
        out += JsonText::single(values[k]);
    }
    out += "],\"labels\":[";
    for (size_t k = 0; k < labels.size(); ++k) {
        if (k > 0)
            out += ',';
        out += JsonText::string(labels[k]);
    }
    out += "],\"panel\":" + JsonText::string(panel) + ",\"seq\":" + QByteArray::number(seq) + '}';
    return out;
}
