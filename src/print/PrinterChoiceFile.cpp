/*
 * Reads and writes the printer choice file. load reads the bytes through SmallIniFile, rejects
 * anything that is not text, and parses the rest as INI. It returns a printer when a name is
 * given, and otherwise a file path resolved against the choice file's own folder. save writes a
 * single-section INI text with the value quoted and escaped, and replaces the file through
 * FileText::replaceFile.
 */
#include "print/PrinterChoiceFile.h"

#include "core/FileText.h"
#include "core/IniValue.h"
#include "core/SmallIniFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace PrinterChoiceFile {

namespace {

const QString Section = QStringLiteral("printer");
const QString NameKey = QStringLiteral("name");
const QString FileKey = QStringLiteral("file");

// Quoted, so that commas, semicolons and blanks at either end read back as
// written.
QString quoted(const QString &value)
{
    // Quotes, backslashes and control characters are escaped: a"b is written as "a\"b", and a tab
    // inside a value as \t.
    QString out = QStringLiteral("\"");
    for (const QChar c : value) {
        switch (c.unicode()) {
        case u'"':
            out += QStringLiteral("\\\"");
            break;
        case u'\\':
            out += QStringLiteral("\\\\");
            break;
        case u'\n':
            out += QStringLiteral("\\n");
            break;
        case u'\r':
            out += QStringLiteral("\\r");
            break;
        case u'\t':
            out += QStringLiteral("\\t");
            break;
        default:
            out += c;
        }
    }
    return out + QLatin1Char('"');
}

} // namespace

std::optional<PrinterChoice> load(const QString &path)
{
    Outcome read;
    return load(path, read);
}

std::optional<PrinterChoice> load(const QString &path, Outcome &read)
{
    const QFileInfo info(path);
    // Garbage in place of the file counts as no file, as for every settings
    // file of ours.
    const SmallIniFile small(path);
    // A failure to read is passed back in `read` unchanged, so the caller can report the reason.
    read = small.read();
    if (!read.ok)
        return std::nullopt;
    if (!FileText::isText(small.bytes())) {
        read = Outcome::failure(QStringLiteral("not a text file"));
        return std::nullopt;
    }

    QSettings file(small.readPath(), QSettings::IniFormat);
    if (file.status() != QSettings::NoError) {
        read = Outcome::failure(QStringLiteral("not an INI file"));
        return std::nullopt;
    }
    file.beginGroup(Section);
    // The name is trimmed, but the file path is only checked for being blank, so blanks inside a
    // path are kept.
    const QString name = IniValue::text(file, NameKey).trimmed();
    const QString chosenFile = IniValue::text(file, FileKey);
    file.endGroup();

    // A non-empty name wins over any file key in the same section.
    if (!name.isEmpty())
        return PrinterChoice::printer(name);
    if (!chosenFile.trimmed().isEmpty())
        return PrinterChoice::file(
            QDir::cleanPath(info.absoluteDir().absoluteFilePath(chosenFile)));
    return std::nullopt;
}

Outcome save(const QString &path, const PrinterChoice &choice)
{
    // Only the key of the choice's kind is written, so saving a printer drops a file key that was
    // saved before, and the other way round.
    const QString &key = choice.kind == PrinterChoice::Kind::Printer ? NameKey : FileKey;
    const QString text = QLatin1Char('[') + Section + QStringLiteral("]\n") + key +
                         QLatin1Char('=') + quoted(choice.name) + QLatin1Char('\n');
    const Outcome saved = FileText::replaceFile(path, text);
    if (!saved.ok)
        return Outcome::failure(QDir::toNativeSeparators(path) + QStringLiteral(": ") +
                                saved.reason);
    return saved;
}

} // namespace PrinterChoiceFile
