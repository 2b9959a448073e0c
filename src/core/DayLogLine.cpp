/*
 * Writes one day-log line and checks a time text against the exact shape that line uses.
 */
#include "core/DayLogLine.h"

#include "core/ClockFormats.h"
#include "core/FileText.h"
#include "core/QuotedRecordWriter.h"
#include "core/TimeOfDay.h"

QByteArray DayLogLine::write(const std::array<float, Values> &values, const QDateTime &when)
{
    QuotedRecordWriter record;
    record.text(ClockFormats::hhmm(when));
    for (float value : values)
        record.single(value);
    return FileText::encode(record.line());
}

int DayLogLine::minuteOf(QStringView text)
{
    // The shape is checked here as well: only five characters with the colon third and no blank
    // first pass. So "09:05" gives 545 and "9:05" gives -1.
    const int minute = TimeOfDay::minuteOfDay(text);
    if (minute >= 0 && text.size() == 5 && text.at(2) == QLatin1Char(':') &&
        text.at(0) != QLatin1Char(' '))
        return minute;
    return -1;
}
