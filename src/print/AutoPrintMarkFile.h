#pragma once

#include "core/Outcome.h"
#include "print/AutoPrintMark.h"

#include <QString>

// The auto-print mark's own file beside the settings files, so that a page
// printed today is not printed again when the program is started again
// today. One record of one quoted text: the day of the last auto-print as
// "yyyy-MM-dd", or an empty text once the operator has armed the mark by
// hand.
namespace AutoPrintMarkFile {

inline constexpr char16_t DateFormat[] = u"yyyy-MM-dd";

// The mark as the file leaves it: printed on the day it names, armed when
// there is no file, no day in it, or it cannot be read.
AutoPrintMark load(const QString &path);
// The same, with whether the file was read or why not in `read`.
AutoPrintMark load(const QString &path, Outcome &read);

// Replaces the file; the old one stays whole if the new one cannot be written.
Outcome save(const QString &path, const AutoPrintMark &mark);

} // namespace AutoPrintMarkFile
