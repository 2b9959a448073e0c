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

} // namespace DayFile
