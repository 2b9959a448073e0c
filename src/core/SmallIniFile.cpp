/*
 * Reads an INI file through the small-file reader. When its bytes differ from their UTF-8 form, or
 * were cut, it writes a UTF-8 copy to a temporary file, and readPath() hands that copy to the INI
 * reader instead of the file.
 */
#include "core/SmallIniFile.h"

#include "core/FileText.h"

#include <QDir>
#include <QFileInfo>

SmallIniFile::SmallIniFile(const QString &path) : m_path(path)
{
    FileText::SmallFile file = FileText::readSmallFile(path);
    m_read = file.read;
    m_bytes = std::move(file.bytes);
    if (!m_read.ok)
        return;
    const QByteArray utf8 = FileText::toUtf8(m_bytes);
    if (!file.cut && utf8 == m_bytes)
        return;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // XDG_RUNTIME_DIR is used only when it is an absolute path to an existing folder; otherwise
    // the copy goes in the system temporary folder.
    const QString folder =
        QDir::isAbsolutePath(runtime) && QFileInfo(runtime).isDir() ? runtime : QDir::tempPath();
    auto copy = std::make_unique<QTemporaryFile>(folder + QLatin1Char('/') +
                                                 QFileInfo(path).completeBaseName() +
                                                 QStringLiteral("-XXXXXX.ini"));
    if (copy->open() && copy->write(utf8) == utf8.size() && copy->flush())
        m_copy = std::move(copy);
    else if (file.cut)
        // The INI reader would read the whole of it.
        m_read =
            Outcome::failure(QStringLiteral("longer than %1 bytes").arg(FileText::SmallFileBytes));
}

QString SmallIniFile::readPath() const
{
    return m_copy ? m_copy->fileName() : m_path;
}
