#include "core/SettingsFile.h"

#include "core/FileText.h"
#include "core/QuotedRecordReader.h"
#include "core/QuotedRecordWriter.h"

#include <QFile>

namespace SettingsFile {

Outcome load(const QString &path, BasicSettings &record)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        record.setDefaults();
        return Outcome::failure(file.errorString());
    }
    QuotedRecordReader reader(FileText::decode(file.readAll()));
    file.close();

    // Each field is assigned as soon as it is read, so a failure part-way
    // leaves VremeAutoPrinta with the value read before it.
    const bool ok = reader.readInt16(record.STime) && reader.readText(record.VremeAutoPrinta) &&
                    reader.readText(record.LegendaGraf[1]) && reader.readText(record.Naziv1) &&
                    reader.readText(record.Naziv2) && reader.readText(record.Naziv3) &&
                    reader.readText(record.Naziv4);
    if (ok)
        return Outcome::success();
    record.setDefaults();
    return Outcome::failure(reader.error() ? reader.error()->describe() : QString());
}

Outcome save(const QString &path, const BasicSettings &record)
{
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
