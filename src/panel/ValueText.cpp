/*
 * Takes the record writer's shortest single-precision text and swaps its point for the running
 * locale's decimal separator.
 */
#include "panel/ValueText.h"

#include "core/QuotedRecordWriter.h"

#include <QLocale>

QString ValueText::format(float value)
{
    QString text = QuotedRecordWriter::formatSingle(value);
    const QString point = QLocale().decimalPoint();
    if (point != QStringLiteral("."))
        text.replace(QLatin1Char('.'), point);
    return text;
}
