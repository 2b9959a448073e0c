#pragma once

#include "core/BasicSettings.h"
#include "core/Outcome.h"

#include <QString>

// The basic settings file: record 1 is STime, VremeAutoPrinta and the legend;
// record 2 the four value labels.
namespace SettingsFile {

// Reads the file field by field into the record, as the fields come (texts cut
// to SettingsFileReader::MaxFieldLength); on any failure, a file that is not
// text included, the defaults are set (VremeAutoPrinta keeps what it last
// received) and the reason says why.
Outcome load(const QString &path, BasicSettings &record);

// Replaces the file with the record. The old file stays whole if the new one
// cannot be written.
Outcome save(const QString &path, const BasicSettings &record);

} // namespace SettingsFile
