#pragma once

#include <QString>

class AppPaths;

// What "Help" / "About" tells: the program's version and licence, the data
// folder in use, and how much the day logs take.
struct AboutFacts
{
    QString version;
    QString dataFolder;
    QString logFolder;
    qint64 logFiles = 0; // day files (*.txt) in the log folder
    qint64 logBytes = 0; // everything in the log folder

    // `version` is the running program's, as its build set it.
    static AboutFacts gather(const AppPaths &paths, const QString &version);

    // The box's text, one fact a line.
    QString text() const;
};
