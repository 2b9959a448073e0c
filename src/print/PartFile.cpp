#include "print/PartFile.h"

#include "core/DurableFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <system_error>

namespace {
std::filesystem::path nativePath(const QString &path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}
} // namespace

PartFile::PartFile(QString path) : m_path(std::move(path))
{
    const QFileInfo file(m_path);
    m_partPath = file.dir().filePath(QLatin1Char('.') + file.fileName() + QStringLiteral(".part"));
    // What a killed write left is no part of this one.
    QFile::remove(m_partPath);
}

PartFile::~PartFile()
{
    if (!m_committed)
        QFile::remove(m_partPath);
}

Outcome PartFile::commit()
{
    QFile part(m_partPath);
    if (!part.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
        return Outcome::failure(part.errorString());
    // On the device before it has the name: a power cut must not leave an
    // empty file under it either.
    const Outcome synced = DurableFile::sync(part.handle());
    part.close();
    if (!synced.ok)
        return synced;
    // An earlier file keeps its permissions, as a file saved over would.
    if (QFileInfo::exists(m_path))
        QFile::setPermissions(m_partPath, QFile::permissions(m_path));
    std::error_code error;
    std::filesystem::rename(nativePath(m_partPath), nativePath(m_path), error);
    if (error)
        return Outcome::failure(QString::fromLocal8Bit(error.message()));
    m_committed = true;
    return Outcome::success();
}
