#include "graph/DayCaption.h"

#include "core/DayFile.h"

#include <QDate>
#include <QFileInfo>

QDate DayCaption::dayOf(const QString &path)
{
    // Day logs are named by their day; other files by their name alone.
    return DayFile::dayOf(QFileInfo(path).fileName());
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
