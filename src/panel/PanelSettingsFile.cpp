/*
 * Reads and writes the panel settings as one record of four quoted texts in the order Com, Baud,
 * ID, Naziv; load() reads into a scratch copy, so a record that stops partway never reaches the
 * caller.
 */
#include "panel/PanelSettingsFile.h"

#include "core/FileText.h"
#include "core/QuotedRecordReader.h"
#include "core/QuotedRecordWriter.h"

#include <QFile>

namespace PanelSettingsFile {

Outcome load(const QString &path, PanelSettings &settings)
{
    // Defaults first, so every failure path returns with the caller's settings already reset.
    settings = PanelSettings();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Outcome::failure(file.errorString());
    QuotedRecordReader reader(FileText::decode(file.readAll()));
    file.close();

    PanelSettings read;
    if (reader.readText(read.Com) && reader.readText(read.Baud) && reader.readText(read.ID) &&
        reader.readText(read.Naziv)) {
        settings = read;
        return Outcome::success();
    }
    // The reason is empty when the reader stopped without recording an error.
    return Outcome::failure(reader.error() ? reader.error()->describe() : QString());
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
