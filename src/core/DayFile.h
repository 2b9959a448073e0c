#pragma once

#include <QDate>
#include <QString>

// The file a day's lines go to, in the log folder and in the alarm journal
// alike: "yymmdd.txt", the day's date with the year's last two digits. A
// name read back stands for a day of this century.
namespace DayFile {

// "yymmdd.txt" for `day`.
QString name(const QDate &day);
// The file of `day` in `folder`.
QString path(const QString &folder, const QDate &day);
// The day a file's name ("yymmdd.txt", in any letter case) stands for;
// invalid for any other name. Only the name counts, not the folder.
QDate dayOf(const QString &fileName);

// Why the days from `from` to `to` give nothing to read when not one of
// them has its file in `folder`: "no day file from 2026-12-01 to
// 2026-12-13 in /data/quenovarsLog."; empty when one has.
QString noneIn(const QString &folder, const QDate &from, const QDate &to);

} // namespace DayFile
