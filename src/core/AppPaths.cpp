/*
 * Turns the running executable's location, the --data-dir option and the environment into one
 * program folder and one base name, then builds every file path from those two. fromApplication()
 * gathers the facts of this process into a Where and hands them to resolve(), which alone decides.
 * Each path getter joins the base name and a fixed suffix, then places the result in the folder
 * through inProgramFolder().
 */
#include "core/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

AppPaths::AppPaths(QString programFolder, QString exeName)
    : m_programFolder(std::move(programFolder)), m_exeName(std::move(exeName))
{
}

AppPaths AppPaths::resolve(const Where &where)
{
    const QFileInfo exe(where.exePath);
    const QString exeFolder = QDir::cleanPath(exe.absolutePath());
    // Portable only when the executable's folder is writable and, once both are cleaned, differs
    // from the install bin folder. So /home/u/build/quenovars-dev gives the base name
    // quenovars-dev, while /usr/bin gives the installed name.
    const bool portable =
        where.exeFolderWritable && exeFolder != QDir::cleanPath(where.installBinFolder);
    const QString exeName = portable ? exe.completeBaseName() : installedExeName();

    // --data-dir overrides where the folder is, yet the base name still follows the portable test.
    // A relative option is taken from currentDir and cleaned, so "data/../d" from /home/u becomes
    // /home/u/d.
    if (!where.dataDirOption.isEmpty()) {
        const QString folder = QDir(where.currentDir).absoluteFilePath(where.dataDirOption);
        return AppPaths(QDir::cleanPath(folder), exeName);
    }
    if (portable)
        return AppPaths(exeFolder, exeName);
    // A relative $XDG_DATA_HOME is not valid and is ignored, as for every
    // XDG variable.
    const QString dataHome = QDir::isAbsolutePath(where.xdgDataHome)
                                 ? where.xdgDataHome
                                 : QDir(where.home).filePath(QStringLiteral(".local/share"));
    // The installed name also names the folder, e.g. /home/u/.local/share/quenovars.
    return AppPaths(QDir::cleanPath(QDir(dataHome).filePath(installedExeName())), exeName);
}

AppPaths AppPaths::fromApplication(const QString &dataDirOption, const QString &installBinFolder)
{
    Where where;
    where.exePath = QCoreApplication::applicationFilePath();
    where.dataDirOption = dataDirOption;
    where.currentDir = QDir::currentPath();
    where.installBinFolder = installBinFolder;
    // The folder is checked, not the executable file, since the portable files are created beside
    // it.
    const QFileInfo folder(QFileInfo(where.exePath).absolutePath());
    where.exeFolderWritable = folder.isDir() && folder.isWritable();
    where.xdgDataHome = qEnvironmentVariable("XDG_DATA_HOME");
    where.home = QDir::homePath();
    return resolve(where);
}

bool AppPaths::makeProgramFolder() const
{
    // mkpath also makes any missing parent folders, and it gives true when the folder already
    // exists.
    return QDir().mkpath(m_programFolder);
}

QString AppPaths::settingsPath() const
{
    return inProgramFolder(m_exeName + QStringLiteral(".ini"));
}

QString AppPaths::windowIniPath(const QString &windowName) const
{
    // No separator is put between the base name and the window name: the window "Chart" gives
    // quenovarsChart.ini.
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

QString AppPaths::alarmSettingsPath() const
{
    return inProgramFolder(m_exeName + QStringLiteral("Alarms.ini"));
}

QString AppPaths::alarmJournalFolder() const
{
    return inProgramFolder(m_exeName + QStringLiteral("Alarms"));
}

QString AppPaths::lockPath() const
{
    return inProgramFolder(m_exeName + QStringLiteral(".lock"));
}

QString AppPaths::inProgramFolder(const QString &name) const
{
    return QDir(m_programFolder).filePath(name);
}
