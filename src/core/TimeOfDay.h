#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

// The time of a record as the program's files and texts hold it: "h:mm" or
// "hh:mm" on a 24-hour clock, blanks around allowed.
namespace TimeOfDay {

// Minutes since midnight; -1 for a text that is not such a time.
int minuteOfDay(QByteArrayView text);
int minuteOfDay(QStringView text);

// "hh:mm" for minutes since midnight (0 to 1439).
QString text(int minuteOfDay);

} // namespace TimeOfDay
