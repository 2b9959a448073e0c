/*
 * Wraps a QuotedRecordReader around a settings file, or holds the reason there is none. With no
 * reader every read returns false, so the caller's chain of reads fails at once and failure()
 * gives the stored reason. Otherwise failure() gives the reader's error, noting when the file was
 * cut.
 */
#include "core/SettingsFileReader.h"

#include "core/FileText.h"

#include <QFileInfo>

SettingsFileReader::SettingsFileReader(const QString &path)
{
    const FileText::SmallFile file = FileText::readSmallFile(path);
    if (!file.read.ok) {
        m_failure = file.read.reason;
        return;
    }
    if (!FileText::isText(file.bytes)) {
        m_failure = QStringLiteral("not a text file");
        return;
    }
    m_reader.emplace(FileText::decode(file.bytes));
    m_cut = file.cut;
}

bool SettingsFileReader::readText(QString &out)
{
    QString field;
    if (!m_reader || !m_reader->readText(field))
        return false;
    out = cut(std::move(field));
    return true;
}

bool SettingsFileReader::readInt16(qint16 &out)
{
    return m_reader && m_reader->readInt16(out);
}

QString SettingsFileReader::failure() const
{
    if (!m_reader)
        return m_failure;
    if (!m_reader->error())
        return {};
    const QString why = m_reader->error()->describe();
    if (!m_cut)
        return why;
    return why +
           QStringLiteral(" (only its first %1 bytes are read)").arg(FileText::SmallFileBytes);
}

QString SettingsFileReader::cut(QString field)
{
    if (field.size() <= MaxFieldLength)
        return field;
    qsizetype length = MaxFieldLength;
    // Cutting between a high and a low surrogate would leave half a character, so 1000 becomes 999
    // when position 999 holds a high surrogate.
    if (field.at(length - 1).isHighSurrogate())
        --length;
    field.truncate(length);
    return field;
}

QString SettingsFileReader::notUsedNote(const QString &path, const Outcome &read,
                                        const QString &instead)
{
    const QFileInfo file(path);
    // A link that leads nowhere gives exists() false but isSymLink() true, so a broken link still
    // gets a note.
    if (read.ok || (!file.exists() && !file.isSymLink()))
        return {};
    return QStringLiteral("%1 not used (%2); %3.")
        .arg(file.fileName(), read.reason,
             instead.isEmpty() ? QStringLiteral("its defaults are in use") : instead);
}
