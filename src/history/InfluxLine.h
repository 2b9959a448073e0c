#pragma once

#include "graph/GrafData.h"
#include "history/ReadingMoments.h"

#include <QByteArray>
#include <QString>

// The exported readings as InfluxDB line protocol, one line per reading:
//   quenovars,panel=Panel1\ label: V01=21.5,V02=22,V04=-3.25 1797166800000000000
// The panel's label is the tag (left out when empty); the values the panel
// gave are the fields V01..V04, as the day file keeps them; the time is in
// nanoseconds since the epoch. A reading without any value gives no line.
namespace InfluxLine {

// "quenovars" and the panel tag, escaped, for the start of every line.
QByteArray prefix(const QString &panelLabel);

// A tag value or key: commas, equals signs, spaces and backslashes behind a
// backslash.
// Line protocol has no way to write a line end inside a tag; each becomes a
// space.
QByteArray escapeTag(const QString &text);

// Appends the line of record `r` of `table`, read at `moment`; false when
// the record has no value to write (nothing appended).
bool appendLine(QByteArray &out, const QByteArray &prefix, const ReadingMoments::Moment &moment,
                const GrafData &table, int r);

} // namespace InfluxLine
