#pragma once

#include "alarm/AlarmSettings.h"
#include "core/Outcome.h"

#include <QString>
#include <QStringList>

// The alarms' own file, ExeName + "Alarms.ini" beside the other files, one
// section per probe and one for the panel:
//
//   [V01]
//   high=80
//   low=5
//   highhigh=90      (optional)
//   lowlow=0         (optional)
//   deadband=1       (clears once back inside by this much; default 0)
//   delay=30         (seconds the condition must hold; default 0)
//   lost=3           (No reading after this many cycles without a value; 0 or none: off)
//   latch=false      (true: a cleared alarm stays until acknowledged)
//
//   [Panel]
//   lost=3           (Panel lost after this many cycles without a reply; default 3)
//   delay=0
//   latch=false
//
// Numbers are written with a decimal point whatever the system's language.
// No file, no alarms. A file with any section the program knows also watches
// the panel, as [Panel] says or by its defaults; lost=0 there turns it off.
// A value that cannot be used turns off the alarm it belongs to, and only
// that one, and is named in `problems`; nothing else stops.
namespace AlarmSettingsFile {

struct Loaded
{
    bool found = false; // the file exists
    // The file was read, or why it counts as missing (no regular file, not
    // text...); no alarm is watched then.
    Outcome read = Outcome::success();
    AlarmSettings settings;
    // Each value that cannot be used, or that the program does not know, in
    // the operator's words with the file's name and what became of it:
    //   quenovarsAlarms.ini: [V01] high=abc is not a number; that alarm is off
    QStringList problems;
};

Loaded load(const QString &path);

// The status line's tooltip on the file at `path` as loaded: why it was not
// used, or its problems one a line; empty when there is nothing to say (no
// file at all is a choice).
QString note(const QString &path, const Loaded &loaded);

// A number as the file holds it: the shortest text that reads back as the
// same number, with a point ("80.25", "-5", "1e+20").
QString numberText(double value);

// Replaces the file; the old one stays whole if the new one cannot be written.
Outcome save(const QString &path, const AlarmSettings &settings);

} // namespace AlarmSettingsFile
