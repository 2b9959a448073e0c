#pragma once

#include "core/Outcome.h"

#include <QByteArray>
#include <QString>

class QFile;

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

// The most the program reads of one of its small files (settings, marks,
// choices): a few fields of at most 1,000 characters each fit many times over.
inline constexpr qint64 SmallFileBytes = qint64(64) << 10;

// Opens `file` (by its file name) for reading when it is a regular file once
// links are followed; a folder, a named pipe, a device or a socket is refused
// with what it is, and never waited on or read. The one way the program opens
// a file it reads.
Outcome openRegularFile(QFile &file);

struct SmallFile
{
    Outcome read;     // the file was read, or why it counts as missing
    QByteArray bytes; // up to the bound
    bool cut = false; // the file goes on beyond the bound
};

// Reads at most `bound` bytes of the file at `path`, opened as
// openRegularFile opens it. A file longer than that is read up to its last
// line end within the bound: a line cut by the bound is no line of the file.
SmallFile readSmallFile(const QString &path, qint64 bound = SmallFileBytes);

// Replaces the file's content with the text; the old file stays whole when the
// new one cannot be written.
Outcome replaceFile(const QString &path, const QString &text);
} // namespace FileText
