#pragma once

#include "core/Outcome.h"

#include <QByteArray>
#include <QString>

// Text of the program's files. We write UTF-8; files from earlier installations
// were written in an 8-bit code page, so bytes that are not valid UTF-8 are
// read in that code page (the legacy encoding) rather than turned into
// replacement characters. Every file the program reads is decoded here.
namespace FileText {
// The code page of an earlier installation when none is chosen.
inline constexpr char DefaultLegacyEncoding[] = "windows-1252";

// Whether files can be read in the code page of that name: one the toolkit
// knows by name, and one that reads the bytes of plain ASCII as ASCII, so
// that a file's quotes, commas and line ends stay what they are (UTF-16 is
// refused).
bool isLegacyEncoding(const QString &name);

// Chooses the legacy encoding for the whole program, before any file is read;
// false, and the choice stays as it was, for a name isLegacyEncoding refuses.
// Safe to read from any thread (a day log loads in the background).
bool setLegacyEncoding(const QString &name);
QString legacyEncoding();

// UTF-8 (with or without its byte-order mark) when the bytes are valid UTF-8,
// else the legacy encoding.
QString decode(const QByteArray &bytes);
QByteArray encode(const QString &text);

// The bytes as UTF-8: the same bytes when they are UTF-8 already, else
// decoded in the legacy encoding. For files handed to a reader that only
// takes UTF-8.
QByteArray toUtf8(const QByteArray &bytes);

// Whether the bytes can be a text file of ours: no control characters other
// than CR, LF and tab (a NUL, an escape, a DEL...). Every byte from 0x80 up
// is text in one code page or another, so only the low ones tell binary
// garbage apart.
bool isText(const QByteArray &bytes);

// Replaces the file's content with the text; the old file stays whole when the
// new one cannot be written.
Outcome replaceFile(const QString &path, const QString &text);
} // namespace FileText
