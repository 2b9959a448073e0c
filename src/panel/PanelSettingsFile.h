#pragma once

#include "panel/PanelSettings.h"

#include <QString>

// The panel settings file: one record of four quoted texts, Com, Baud, ID and
// Naziv.
namespace PanelSettingsFile {

struct ReadResult
{
    PanelSettings settings; // the defaults when the file could not be read
    bool ok = false;
    QString reason;
};

// Any failure gives all four defaults, whatever was read before it.
ReadResult load(const QString &path);

struct SaveResult
{
    bool ok = false;
    QString error; // the system's reason when the file could not be written
};

// Replaces the file; the old one stays whole if the new one cannot be written.
SaveResult save(const QString &path, const PanelSettings &settings);

} // namespace PanelSettingsFile
