#include "mqtt/ReadingMessage.h"

#include "core/QuotedRecordWriter.h"

#include <cmath>
#include <cstdlib>

QString ReadingMessage::timeText(const QDateTime &time)
{
    const int offsetMinutes = time.offsetFromUtc() / 60;
    const int magnitude = std::abs(offsetMinutes);
    return time.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")) +
           QStringLiteral("%1%2:%3")
               .arg(offsetMinutes < 0 ? QLatin1Char('-') : QLatin1Char('+'))
               .arg(magnitude / 60, 2, 10, QLatin1Char('0'))
               .arg(magnitude % 60, 2, 10, QLatin1Char('0'));
}

ReadingMessage ReadingMessage::fromReading(const QDateTime &when, const std::array<float, 4> &temp,
                                           const std::array<bool, 4> &given,
                                           const std::array<QString, 4> &labels,
                                           const QString &panel)
{
    ReadingMessage message;
    message.time = when;
    for (size_t k = 0; k < temp.size(); ++k) {
        if (given[k])
            message.values[k] = temp[k];
    }
    message.labels = labels;
    message.panel = panel;
    return message;
}

QByteArray ReadingMessage::jsonString(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    out.reserve(utf8.size() + 2);
    out += '"';
    for (const char c : utf8) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20)
                out += "\\u00" +
                       QByteArray::number(static_cast<unsigned char>(c), 16).rightJustified(2, '0');
            else
                out += c;
        }
    }
    out += '"';
    return out;
}

QByteArray ReadingMessage::json(qint64 seq) const
{
    QByteArray out = "{\"time\":" + jsonString(timeText(time)) + ",\"values\":[";
    for (size_t k = 0; k < values.size(); ++k) {
        if (k > 0)
            out += ',';
        const std::optional<float> &value = values[k];
        // JSON has no infinity or NaN; the panel's reader never stores them.
        out += value && std::isfinite(*value) ? QuotedRecordWriter::formatSingle(*value).toLatin1()
                                              : QByteArrayLiteral("null");
    }
    out += "],\"labels\":[";
    for (size_t k = 0; k < labels.size(); ++k) {
        if (k > 0)
            out += ',';
        out += jsonString(labels[k]);
    }
    out += "],\"panel\":" + jsonString(panel) + ",\"seq\":" + QByteArray::number(seq) + '}';
    return out;
}
