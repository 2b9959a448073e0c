#pragma once

#include <QDate>
#include <QString>

// The line above the chart that says which day it shows: the date (from a
// day log's name, "yymmdd.txt") and the file, and for a day opened through
// "View saved" that it is a saved day while the readings go on into
// today's file.
namespace DayCaption {

QString text(const QString &path, bool saved);

// The day a day log's name ("yymmdd.txt") stands for; invalid for other names.
QDate dayOf(const QString &path);

} // namespace DayCaption
