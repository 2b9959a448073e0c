#include "panel/PanelSettingsFile.h"

#include "core/FileText.h"
#include "core/QuotedRecordReader.h"
#include "core/QuotedRecordWriter.h"

#include <QFile>

namespace PanelSettingsFile {

ReadResult load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {PanelSettings(), false, file.errorString()};
    QuotedRecordReader reader(FileText::decode(file.readAll()));
    file.close();

    PanelSettings read;
    if (reader.readText(read.Com) && reader.readText(read.Baud) && reader.readText(read.ID) &&
        reader.readText(read.Naziv))
        return {read, true, {}};
    return {PanelSettings(), false, reader.error() ? reader.error()->describe() : QString()};
}

SaveResult save(const QString &path, const PanelSettings &settings)
{
    const QString line = QuotedRecordWriter()
                             .text(settings.Com)
                             .text(settings.Baud)
                             .text(settings.ID)
                             .text(settings.Naziv)
                             .line();
    const QString error = FileText::replaceFile(path, line);
    return {error.isEmpty(), error};
}

} // namespace PanelSettingsFile
