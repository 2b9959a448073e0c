#pragma once

#include <QSettings>
#include <QString>

// A value of the program's INI files (quenovarsMqtt.ini, quenovarsPrinter.ini)
// as it was typed.
namespace IniValue {
// An unquoted value with commas comes back from QSettings as a list; it is
// joined again.
QString text(const QSettings &file, const QString &key);
} // namespace IniValue
