#pragma once

#include <QString>

// Where the program's files live: everything is built from the folder of the
// executable and its base name (ExeName). main() fills it from the running
// executable; tests hand in a temporary folder.
class AppPaths
{
public:
    AppPaths() = default;
    AppPaths(QString programFolder, QString exeName);

    static AppPaths fromApplication();

    QString programFolder() const { return m_programFolder; }
    QString exeName() const { return m_exeName; }

    // The basic settings file: ExeName + ".ini" beside the executable.
    QString settingsPath() const;
    // A window's own settings file: ExeName + window name + ".ini".
    QString windowIniPath(const QString &windowName) const;
    // The day of the last daily auto-print: ExeName + "AutoPrint.ini".
    QString autoPrintMarkPath() const;
    // The daily log folder: ExeName + "Log".
    QString logFolder() const;
    // Where prints go as PDF when there is no printer: ExeName + "Print".
    QString printFolder() const;
    // A file or link in the program folder (used for COMn port links).
    QString inProgramFolder(const QString &name) const;

private:
    QString m_programFolder;
    QString m_exeName;
};
