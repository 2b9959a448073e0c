#pragma once

#include "core/Outcome.h"
#include "core/PanelSettings.h"

#include <QString>

// The panel settings file: one record of four quoted texts, Com, Baud, ID and
// Naziv.
namespace PanelSettingsFile {

// Reads the file into `settings` (texts cut to
// SettingsFileReader::MaxFieldLength). Any failure, a file that is not text
// included, gives all four defaults, whatever was read before it.
Outcome load(const QString &path, PanelSettings &settings);

// Replaces the file; the old one stays whole if the new one cannot be written.
Outcome save(const QString &path, const PanelSettings &settings);

} // namespace PanelSettingsFile
