#pragma once

#include "graph/GrafData.h"
#include "history/ReadingMoments.h"

#include <QByteArray>
#include <QString>
#include <array>

// The exported readings as comma-separated values: a header line with the
// four labels, then one line per reading, its local time with the UTC offset
// and the four values as the day file keeps them; a value the panel did not
// give is an empty field. Fields that hold commas, quotes or line ends are
// quoted, quotes doubled; lines end in CR LF; UTF-8.
namespace ExportCsv {

// "time,<label1>,...,<label4>"; an empty label is named V01..V04.
QByteArray header(const std::array<QString, 4> &labels);

// A field as a text: quoted only when it must be.
QByteArray field(const QString &text);

// Appends the line of record `r` of `table`, read at `moment`.
void appendRow(QByteArray &out, const ReadingMoments::Moment &moment, const GrafData &table, int r);

} // namespace ExportCsv
