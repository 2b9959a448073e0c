#pragma once

#include "core/Outcome.h"

#include <QString>

#include <functional>

class QPrinter;

// Pages printed into a PDF file, A4 landscape as the printed chart: the
// printer writes only to a named file, so the pages are made in a temporary
// file and then written as OutputFile writes: a file takes its name once
// whole (a print that fails or is killed part-way leaves the name as it
// was), a link stays a link, a device or a named pipe is written into.
namespace PdfPages {

// `print` puts the pages onto the printer it is given and says whether the
// printer took them. The failure reads "cannot write FILE: why".
Outcome write(const QString &file, const std::function<bool(QPrinter &)> &print);

} // namespace PdfPages
