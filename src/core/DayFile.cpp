#include "core/DayFile.h"

#include "core/ClockFormats.h"

#include <QDir>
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
    return QDate(2000 + m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
}

} // namespace DayFile
