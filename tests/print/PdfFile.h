#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <optional>

// What a printed PDF holds, read with the poppler tools.
namespace PdfFile {

inline std::optional<QString> run(const QString &tool, const QStringList &arguments)
{
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Whether the tools are there; CI always has them.
inline bool toolsPresent()
{
    for (const char *tool : {"pdftotext", "pdfimages", "pdfinfo"})
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            return false;
    return true;
}

// The text on the page, in reading order with the layout kept.
inline QString text(const QString &path)
{
    return run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")})
        .value_or(QString());
}

// Number of raster images on the page: a page drawn as lines and text has none.
inline int images(const QString &path)
{
    const std::optional<QString> list =
        run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path});
    if (!list)
        return -1;
    // Two heading lines, then one line per image.
    return int(list->split(QLatin1Char('\n'), Qt::SkipEmptyParts).size()) - 2;
}

// "Page size:  841.89 x 595.276 pts (A4)" -> whether it is wider than high.
inline std::optional<bool> landscape(const QString &path)
{
    const std::optional<QString> info = run(QStringLiteral("pdfinfo"), {path});
    if (!info)
        return std::nullopt;
    for (const QString &line : info->split(QLatin1Char('\n'))) {
        if (!line.startsWith(QLatin1String("Page size:")))
            continue;
        const QStringList words = line.simplified().split(QLatin1Char(' '));
        // Page size: W x H pts ...
        if (words.size() >= 5)
            return words[2].toDouble() > words[4].toDouble();
    }
    return std::nullopt;
}

} // namespace PdfFile
