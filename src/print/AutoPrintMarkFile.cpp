/*
 * Keeps the auto-print mark's day in its file: load parses one quoted text as a yyyy-MM-dd day,
 * and save writes that day, or an empty text, as one record.
 */
#include "print/AutoPrintMarkFile.h"

#include "core/FileText.h"
#include "core/QuotedRecordWriter.h"
#include "core/SettingsFileReader.h"

namespace AutoPrintMarkFile {

AutoPrintMark load(const QString &path)
{
    Outcome read;
    return load(path, read);
}

AutoPrintMark load(const QString &path, Outcome &read)
{
    AutoPrintMark mark;
    SettingsFileReader reader(path);
    QString day;
    if (!reader.readText(day)) {
        read = Outcome::failure(reader.failure());
        return mark;
    }
    read = Outcome::success();
    const QDate printedOn = QDate::fromString(day, QStringView(DateFormat));
    // An empty or unparsable text gives an invalid date, so the mark stays armed, as after a
    // failed read.
    if (printedOn.isValid())
        mark.setPrinted(printedOn);
    return mark;
}

Outcome save(const QString &path, const AutoPrintMark &mark)
{
    const QDate day = mark.printedOn();
    const QString text = day.isValid() ? day.toString(QStringView(DateFormat)) : QString();
    return FileText::replaceFile(path, QuotedRecordWriter().text(text).line());
}

} // namespace AutoPrintMarkFile
