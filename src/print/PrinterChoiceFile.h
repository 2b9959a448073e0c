#pragma once

#include "core/Outcome.h"
#include "core/StatusKey.h"
#include "print/PrinterChoice.h"

#include <QString>
#include <optional>

// The printer choice's own file, ExeName + "Printer.ini" beside the other
// files, so that the daily print still goes where the operator sent it after
// a restart:
//
//   [printer]
//   name="Office"
//
// or, for printing into a file (each print then gets a name of its own
// beside it, see PrintTarget):
//
//   [printer]
//   file="/home/op/prints/chart.pdf"
//
// Values may be quoted or not; a relative file is taken from the folder of
// this file. When both are there the printer wins.
namespace PrinterChoiceFile {

// The status line's note of a choice file that is there but not used.
inline const StatusKey StatusDetail{QStringLiteral("PrinterChoiceFile")};

// The choice the file holds; none when there is no file, it is not text, or
// it names neither a printer nor a file.
std::optional<PrinterChoice> load(const QString &path);
// The same, with whether the file was read or why not in `read` (a file that
// names neither was read).
std::optional<PrinterChoice> load(const QString &path, Outcome &read);

// Replaces the file, as UTF-8; the old one stays whole if the new one cannot
// be written.
Outcome save(const QString &path, const PrinterChoice &choice);

} // namespace PrinterChoiceFile
