#pragma once

#include "core/Outcome.h"

#include <QByteArray>
#include <QString>

// Text of the program's files. We write UTF-8; files from earlier installations
// were written in the system's 8-bit code page, so bytes that are not valid
// UTF-8 are read as Latin-1 rather than turned into replacement characters.
namespace FileText {
QString decode(const QByteArray &bytes);
QByteArray encode(const QString &text);

// Whether the bytes can be a text file of ours: no control characters other
// than CR, LF and tab (a NUL, an escape, a DEL...). Every byte from 0x80 up
// is text in one code page or another, so only the low ones tell binary
// garbage apart.
bool isText(const QByteArray &bytes);

// Replaces the file's content with the text; the old file stays whole when the
// new one cannot be written.
Outcome replaceFile(const QString &path, const QString &text);
} // namespace FileText
