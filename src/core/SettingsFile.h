#pragma once

#include "core/BasicSettings.h"
#include "core/QuotedRecordError.h"

#include <QString>
#include <optional>

// The basic settings file: record 1 is STime, VremeAutoPrinta and the legend;
// record 2 the four value labels.
namespace SettingsFile {

struct ReadResult
{
    bool ok = false;
    QString reason; // why the defaults were taken
};

// Reads the file field by field into the record, as the fields come; on any
// failure the defaults are set (VremeAutoPrinta keeps what it last received).
ReadResult load(const QString &path, BasicSettings &record);

struct SaveResult
{
    bool ok = false;
    QString error; // the system's reason when the file could not be written
};

// Replaces the file with the record. The old file stays whole if the new one
// cannot be written.
SaveResult save(const QString &path, const BasicSettings &record);

} // namespace SettingsFile
