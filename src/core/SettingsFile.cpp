/*
 * Keeps the basic settings in two records: STime, VremeAutoPrinta and the legend on the first
 * line, the four labels on the second. Loading reads straight into the caller's record and resets
 * it with setDefaults on failure. Saving builds both lines and replaces the file in one write.
 */
#include "core/SettingsFile.h"

#include "core/FileText.h"
#include "core/QuotedRecordWriter.h"
#include "core/SettingsFileReader.h"

namespace SettingsFile {

Outcome load(const QString &path, BasicSettings &record)
{
    SettingsFileReader reader(path);
    // Each field is assigned as soon as it is read, so a failure part-way
    // leaves VremeAutoPrinta with the value read before it.
    const bool ok = reader.readInt16(record.STime) && reader.readText(record.VremeAutoPrinta) &&
                    reader.readText(record.LegendaGraf[1]) && reader.readText(record.Naziv1) &&
                    reader.readText(record.Naziv2) && reader.readText(record.Naziv3) &&
                    reader.readText(record.Naziv4);
    if (ok)
        return Outcome::success();
    record.setDefaults();
    return Outcome::failure(reader.failure());
}

Outcome save(const QString &path, const BasicSettings &record)
{
    // The reader takes fields regardless of line ends between them, so splitting the seven fields
    // over two lines is a matter of layout only.
    const QString text = QuotedRecordWriter()
                             .int16(record.STime)
                             .text(record.VremeAutoPrinta)
                             .text(record.LegendaGraf[1])
                             .line() +
                         QuotedRecordWriter()
                             .text(record.Naziv1)
                             .text(record.Naziv2)
                             .text(record.Naziv3)
                             .text(record.Naziv4)
                             .line();
    return FileText::replaceFile(path, text);
}

} // namespace SettingsFile
