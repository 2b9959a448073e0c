#pragma once

#include "app/CommandLine.h"

#include <QString>
#include <QStringList>

// Starting the program when the user logs in: an XDG autostart entry,
// $XDG_CONFIG_HOME/autostart/quenovars.desktop (~/.config/autostart/...).
namespace Autostart {
// Where the entry lives; a relative $XDG_CONFIG_HOME is ignored.
QString entryPath(const QString &xdgConfigHome, const QString &home);

// What the entry runs: the executable with the options of this line that say
// where the files are and how they are read (--data-dir, made absolute, and
// --legacy-encoding), so that the program started at login finds them alike.
QStringList command(const QString &executable, const CommandLine &line);

// The entry that starts the program with these arguments (the first is the
// executable), each quoted as desktop entries want.
QString entryText(const QStringList &command);

// Writes the entry (creating its folder) or removes it. The result is the
// line to tell the user; ok is false when the file could not be written or
// removed.
struct Result
{
    bool ok = false;
    QString message;
};
Result turnOn(const QString &path, const QStringList &command);
Result turnOff(const QString &path);
} // namespace Autostart
