#include "core/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

AppPaths::AppPaths(QString programFolder, QString exeName)
    : m_programFolder(std::move(programFolder)), m_exeName(std::move(exeName))
{
}

AppPaths AppPaths::fromApplication()
{
    const QFileInfo exe(QCoreApplication::applicationFilePath());
    return AppPaths(exe.absolutePath(), exe.completeBaseName());
}

QString AppPaths::settingsPath() const
{
    return inProgramFolder(m_exeName + QStringLiteral(".ini"));
}

QString AppPaths::windowIniPath(const QString &windowName) const
{
    return inProgramFolder(m_exeName + windowName + QStringLiteral(".ini"));
}

QString AppPaths::autoPrintMarkPath() const
{
    return inProgramFolder(m_exeName + QStringLiteral("AutoPrint.ini"));
}

QString AppPaths::logFolder() const
{
    return inProgramFolder(m_exeName + QStringLiteral("Log"));
}

QString AppPaths::printFolder() const
{
    return inProgramFolder(m_exeName + QStringLiteral("Print"));
}

QString AppPaths::inProgramFolder(const QString &name) const
{
    return QDir(m_programFolder).filePath(name);
}
