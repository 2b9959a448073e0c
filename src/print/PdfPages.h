#pragma once

#include "core/Outcome.h"

#include <QString>

#include <functional>

class QPrinter;

// Pages printed into a PDF file, A4 landscape as the printed chart: the
// printer writes only to a named file, so the pages go into a part beside the
// file that takes its name once whole (PartFile). A print that fails or is
// killed part-way leaves the name as it was.
namespace PdfPages {

// `print` puts the pages onto the printer it is given and says whether the
// printer took them. The failure reads "cannot write FILE: why".
Outcome write(const QString &file, const std::function<bool(QPrinter &)> &print);

} // namespace PdfPages
