/*
 * Builds the operator's message for lines skipped as damaged: how many, the file path with native
 * separators, and the first `Named` line numbers. When more lines were skipped than are named, an
 * ellipsis follows the list.
 */
#include "graph/DamagedLines.h"

#include <QDir>
#include <QStringList>

QString DamagedLines::describe(const QString &path) const
{
    if (count == 0)
        return {};
    QStringList named;
    for (int k = 0; k < std::min(count, Named); ++k)
        named << QString::number(lines[size_t(k)]);
    const QString where = count == 1
                              ? QStringLiteral("line %1").arg(named.first())
                              : QStringLiteral("lines %1%2")
                                    .arg(named.join(QStringLiteral(", ")),
                                         count > Named ? QStringLiteral(", ...") : QString());
    return QStringLiteral("skipped %1 damaged %2 in %3 (%4); the rest of the day is read.")
        .arg(count)
        .arg(count == 1 ? QStringLiteral("line") : QStringLiteral("lines"),
             QDir::toNativeSeparators(path), where);
}
