#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Reading exported files back the way other programs do, independently of
// the code that wrote them.
namespace ExportText {

// RFC 4180 records: fields split at commas outside quotes, "" inside quotes
// a quote, records at CR LF outside quotes.
inline QList<QStringList> csvRecords(const QByteArray &bytes)
{
    QList<QStringList> records;
    QStringList record;
    QByteArray field;
    bool quoted = false;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (quoted) {
            if (c == '"' && i + 1 < bytes.size() && bytes[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            record << QString::fromUtf8(field);
            field.clear();
        } else if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            record << QString::fromUtf8(field);
            field.clear();
            records << record;
            record.clear();
            ++i;
        } else {
            field += c;
        }
    }
    return records;
}

// A line of InfluxDB line protocol taken apart: measurement, tags, fields
// and time, each key and value with its escapes undone.
struct InfluxPoint
{
    QString measurement;
    QList<std::pair<QString, QString>> tags;
    QList<std::pair<QString, QString>> fields;
    QString timestamp;
    bool ok = false;
};

inline InfluxPoint influxPoint(const QByteArray &line)
{
    InfluxPoint point;
    // Split at unescaped spaces into three parts, unescaping keys and tag
    // values as we go (this program writes no text fields).
    // Per part: its comma-separated items.
    QList<QList<QByteArray>> items{QList<QByteArray>{QByteArray()}};
    for (qsizetype i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '\\' && i + 1 < line.size()) {
            items.last().last() += line[++i];
        } else if (c == ' ') {
            items.append(QList<QByteArray>{QByteArray()});
        } else if (c == ',') {
            items.last().append(QByteArray());
        } else {
            items.last().last() += c;
        }
    }
    if (items.size() != 3)
        return point;
    point.measurement = QString::fromUtf8(items[0].takeFirst());
    for (const QByteArray &tag : items[0]) {
        const qsizetype eq = tag.indexOf('=');
        point.tags.append({QString::fromUtf8(tag.left(eq)), QString::fromUtf8(tag.mid(eq + 1))});
    }
    for (const QByteArray &field : items[1]) {
        const qsizetype eq = field.indexOf('=');
        if (eq <= 0)
            return point;
        point.fields.append(
            {QString::fromUtf8(field.left(eq)), QString::fromUtf8(field.mid(eq + 1))});
    }
    point.timestamp = QString::fromUtf8(items[2].value(0));
    point.ok = items[2].size() == 1;
    return point;
}

} // namespace ExportText
