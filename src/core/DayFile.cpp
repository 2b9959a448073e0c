/*
 * Maps days to and from "yymmdd.txt" names in a folder, and explains when a run of days has no
 * file at all.
 */
#include "core/DayFile.h"

#include "core/ClockFormats.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace DayFile {

QString name(const QDate &day)
{
    return ClockFormats::yymmdd(day) + QStringLiteral(".txt");
}

QString path(const QString &folder, const QDate &day)
{
    return QDir(folder).filePath(name(day));
}

QDate dayOf(const QString &fileName)
{
    static const QRegularExpression dayName(QStringLiteral("^(\\d\\d)(\\d\\d)(\\d\\d)\\.txt$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = dayName.match(fileName);
    if (!m.hasMatch())
        return {};
    // Two-digit years land in 2000–2099. A name like 991332.txt matches the pattern but gives an
    // invalid QDate, since month 13 does not exist.
    return QDate(2000 + m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
}

QString noneIn(const QString &folder, const QDate &from, const QDate &to)
{
    // Stops at the first file that exists. When from is after to, no day is checked and the
    // message is given at once.
    for (QDate day = from; day <= to; day = day.addDays(1)) {
        if (QFileInfo::exists(path(folder, day)))
            return {};
    }
    return QStringLiteral("no day file from %1 to %2 in %3.")
        .arg(from.toString(Qt::ISODate), to.toString(Qt::ISODate),
             QDir::toNativeSeparators(folder));
}

} // namespace DayFile
