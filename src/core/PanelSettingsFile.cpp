/*
 * Loads and saves the panel's four settings as a single quoted record, reading through
 * SettingsFileReader and writing through QuotedRecordWriter and FileText::replaceFile.
 */
#include "core/PanelSettingsFile.h"

#include "core/FileText.h"
#include "core/QuotedRecordWriter.h"
#include "core/SettingsFileReader.h"

namespace PanelSettingsFile {

Outcome load(const QString &path, PanelSettings &settings)
{
    // The reset comes first so that a failed read returns defaults. Fields go into a separate
    // PanelSettings that is copied over only when all four reads succeed.
    settings = PanelSettings();
    SettingsFileReader reader(path);
    PanelSettings read;
    if (reader.readText(read.Com) && reader.readText(read.Baud) && reader.readText(read.ID) &&
        reader.readText(read.Naziv)) {
        settings = read;
        return Outcome::success();
    }
    return Outcome::failure(reader.failure());
}

Outcome save(const QString &path, const PanelSettings &settings)
{
    const QString line = QuotedRecordWriter()
                             .text(settings.Com)
                             .text(settings.Baud)
                             .text(settings.ID)
                             .text(settings.Naziv)
                             .line();
    return FileText::replaceFile(path, line);
}

} // namespace PanelSettingsFile
