#pragma once

#include "core/Outcome.h"
#include "graph/ChartMarks.h"
#include "graph/GrafData.h"

#include <QDateTime>
#include <QIODevice>
#include <QImage>
#include <QSize>
#include <QString>
#include <optional>

class OutputFile;

// A day's chart saved as an image file, for reports and web pages: a PNG or
// SVG shows it as the graph window does (the screen chart on black), a PDF as
// the printed page (heading, chart, legend; A4 landscape). Drawn without a
// window on the screen, so it also works on the offscreen platform.
class ChartImage
{
public:
    enum class Format
    {
        Png,
        Svg,
        Pdf
    };
    // The format a file name asks for by its extension (any case).
    static std::optional<Format> formatOf(const QString &file);

    // The size of a PNG or SVG when none is asked for: about the graph
    // window's chart on a usual screen.
    static QSize defaultSize() { return {1280, 560}; }

    // What the printed page shows around the chart (a PDF only), and the
    // values' unit and the alarm marks (every format).
    struct Page
    {
        QString file;      // shown after " File:"
        QString legend;    // the legend under the chart
        QDateTime printed; // the heading's date and time
        QString unit;      // on the value axis; empty for none
        ChartMarks marks;  // the alarm limits and the stretches an alarm was on
        QString alarms;    // the day's alarms, under the legend
    };

    // Why an image of `size` could not be made: "no memory for an image of
    // WxH pixels".
    static QString noMemoryFor(QSize size);

    // Writes `image` into `out` as a PNG, packed fast rather than small: a
    // chart's flat colours come out a quarter larger than at the smallest,
    // in half the time.
    static bool writePng(const QImage &image, QIODevice &out);
    // The same into an opened output file, with the reason it failed; a
    // failed PNG is cancelled, so that nothing of it takes the file's name.
    static Outcome writePng(const QImage &image, OutputFile &out);

    // Writes the chart of `table` into `file` as OutputFile writes: drawn
    // into a temporary file beside it that takes its name only when whole,
    // so a failure leaves no part of an image and an earlier file as it was;
    // a device or a named pipe is written into as it is.
    // An invalid `size` is defaultSize(); a PDF is always one A4 page.
    static Outcome save(const GrafData &table, const QString &file, QSize size = {},
                        const Page &page = {});
};
