/*
 * Gathers the About box's facts and writes them out as text. gather() keeps the version as given
 * and both folders with native separators. It then walks the log folder and everything under it,
 * adding every file's size. text() turns these fields into one line per fact.
 */
#include "help/AboutFacts.h"

#include "core/AppPaths.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLocale>

AboutFacts AboutFacts::gather(const AppPaths &paths, const QString &version)
{
    AboutFacts facts;
    facts.version = version;
    facts.dataFolder = QDir::toNativeSeparators(paths.programFolder());
    facts.logFolder = QDir::toNativeSeparators(paths.logFolder());
    // Files only, links not followed: a link to elsewhere is not the logs' room.
    QDirIterator it(paths.logFolder(), QDir::Files | QDir::Hidden | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo file = it.fileInfo();
        facts.logBytes += file.size();
        // Only .txt files directly in the log folder count as day files; files in subfolders add
        // to the bytes but not the count.
        if (file.suffix().compare(QLatin1String("txt"), Qt::CaseInsensitive) == 0 &&
            file.dir() == QDir(paths.logFolder()))
            ++facts.logFiles;
    }
    return facts;
}

QString AboutFacts::text() const
{
    const QString files =
        logFiles == 1 ? QStringLiteral("1 day file") : QStringLiteral("%1 day files").arg(logFiles);
    // The C locale and SI units make the size read the same on every system, with one decimal;
    // 1500000 bytes shows as "1.5 MB".
    return QStringLiteral("QuenovarS logger %1\n"
                          "Licence: GNU General Public License, version 3 or later "
                          "(GPL-3.0-or-later). It comes without any warranty.\n"
                          "Data folder: %2\n"
                          "Log folder: %3 (%4, %5)")
        .arg(version, dataFolder, logFolder, files,
             QLocale::c().formattedDataSize(logBytes, 1, QLocale::DataSizeSIFormat));
}
