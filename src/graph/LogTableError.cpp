/*
 * Builds the operator's one-sentence message for a LogTableError, choosing a template by its kind
 * and filling in the path, line and detail.
 */
#include "graph/LogTableError.h"

#include <QDir>

QString LogTableError::describe() const
{
    // The path is shown with the platform's own separators, so on Windows it reads with
    // backslashes.
    const QString file = QDir::toNativeSeparators(path);
    switch (kind) {
    case Kind::Missing:
        return QStringLiteral("%1 does not exist.").arg(file);
    case Kind::Unreadable:
        return QStringLiteral("%1 cannot be read: %2").arg(file, detail);
    case Kind::NotText:
        // The int line takes its own arg() call, since the two-argument form is for strings only.
        return QStringLiteral("%1 is not a log file: line %2 holds binary data.")
            .arg(file)
            .arg(line);
    case Kind::ShortFirstLine:
        return QStringLiteral("%1 is not a log file: line %2 has %3.")
            .arg(file)
            .arg(line)
            .arg(detail);
    case Kind::NoReadings:
        return QStringLiteral("%1 is not a log file: no line from %2 on holds a reading.")
            .arg(file)
            .arg(line);
    case Kind::TooLarge:
        return QStringLiteral("%1 is too large to chart (%2).").arg(file, detail);
    case Kind::OutOfMemory:
        return QStringLiteral("%1 does not fit in memory: %2 records would need more than this "
                              "computer has free. The chart shows what it showed before.")
            .arg(file, detail);
    }
    // This is reached only when kind holds a value outside the enumerators; it gives an empty
    // string.
    return {};
}
