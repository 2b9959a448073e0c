#pragma once

#include <QString>

// Where the program's files live: everything is built from one folder (the
// program folder) and a base name (ExeName). main() fills it through resolve();
// tests hand in a temporary folder.
class AppPaths
{
public:
    // What decides the program folder; resolve() looks at nothing else, so
    // the rule can be tried without touching the machine.
    struct Where
    {
        QString exePath;          // absolute path of the running executable
        QString dataDirOption;    // --data-dir, empty when not given
        QString currentDir;       // a relative --data-dir is taken from here
        QString installBinFolder; // the install prefix's bin folder, e.g. /usr/bin
        bool exeFolderWritable = false;
        QString xdgDataHome; // $XDG_DATA_HOME, may be empty
        QString home;        // $HOME
    };

    // The name an installed program uses for its files, whatever its
    // executable is called, so that files move between a portable copy and an
    // installation unchanged.
    static QString installedExeName() { return QStringLiteral("quenovars"); }

    AppPaths() = default;
    AppPaths(QString programFolder, QString exeName);

    // --data-dir when given; else beside the executable when its folder is
    // writable and is not the install prefix's bin folder (a build folder, a
    // portable copy); else $XDG_DATA_HOME/quenovars (~/.local/share/quenovars).
    static AppPaths resolve(const Where &where);
    // resolve() for the running executable and this process's environment,
    // with the install prefix's bin folder the program was built for (the
    // caller knows it: BuildInfo). The folder is not created here (see
    // makeProgramFolder()).
    static AppPaths fromApplication(const QString &dataDirOption, const QString &installBinFolder);

    // Creates the program folder when it is missing; false when it cannot.
    bool makeProgramFolder() const;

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
    // The alarm limits and settings: ExeName + "Alarms.ini".
    QString alarmSettingsPath() const;
    // The alarm journal, one file per day: ExeName + "Alarms".
    QString alarmJournalFolder() const;
    // The mark of the logger that runs on this folder: ExeName + ".lock".
    QString lockPath() const;
    // A file or link in the program folder (used for COMn port links).
    QString inProgramFolder(const QString &name) const;

private:
    QString m_programFolder;
    QString m_exeName;
};
