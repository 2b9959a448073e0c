#include "graph/DayCaption.h"

#include <QDate>
#include <QFileInfo>
#include <QRegularExpression>

QDate DayCaption::dayOf(const QString &path)
{
    // Day logs are named by their day; other files by their name alone.
    static const QRegularExpression dayName(QStringLiteral("^(\\d\\d)(\\d\\d)(\\d\\d)\\.txt$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = dayName.match(QFileInfo(path).fileName());
    if (!m.hasMatch())
        return {};
    return QDate(2000 + m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
}

QString DayCaption::text(const QString &path, bool saved)
{
    if (path.isEmpty())
        return {};
    const QString name = QFileInfo(path).fileName();
    QString day;
    if (const QDate date = dayOf(path); date.isValid())
        day = date.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral("  ");
    if (saved)
        return QStringLiteral("Saved day: %1%2; readings go on into today's file").arg(day, name);
    return day + name;
}
