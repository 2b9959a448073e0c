#pragma once

#include <QSettings>
#include <QString>
#include <optional>

// A value of the program's INI files (quenovarsMqtt.ini, quenovarsPrinter.ini)
// as it was typed.
namespace IniValue {
// An unquoted value with commas comes back from QSettings as a list; it is
// joined again.
QString text(const QSettings &file, const QString &key);
// A switch: true, yes, on or 1; false, no, off, 0 or nothing at all; in any
// case, with blanks around. Anything else is no switch.
std::optional<bool> toSwitch(const QString &value);
} // namespace IniValue
