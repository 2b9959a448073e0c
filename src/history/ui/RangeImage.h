#pragma once

#include "core/Outcome.h"
#include "graph/ChartMarks.h"
#include "history/RangeLines.h"

#include <QDateTime>
#include <QSize>
#include <QString>

class QPrinter;

// A range of days saved as an image, for reports: a PNG or SVG shows it as
// the range window does (on black), a PDF as a printed page (a heading with
// the days and the time it was made, the chart on white; A4 landscape).
// Written as OutputFile writes: into a file beside it that takes its name
// only when whole, or into a device or a named pipe as it is.
namespace RangeImage {

struct Page
{
    QDateTime printed; // the heading's date and time (PDF)
    QString unit;      // on the value axis; empty for none
    ChartMarks marks;  // the alarm limits
};

// The size of a PNG or SVG when none is asked for.
inline QSize defaultSize()
{
    return {1280, 560};
}

// The page a PDF gets, onto a printer already set up; false when the printer
// did not take it.
bool print(QPrinter &printer, const RangeLines::Days &days, const QDate &from, const QDate &to,
           const Page &page);

Outcome save(const RangeLines::Days &days, const QDate &from, const QDate &to, const QString &file,
             QSize size = {}, const Page &page = {});

} // namespace RangeImage
