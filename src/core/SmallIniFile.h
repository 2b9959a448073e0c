#pragma once

#include "core/Outcome.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryFile>
#include <memory>

// One of the program's INI files, made ready for the toolkit's INI reader.
// That reader reads a file whole and takes UTF-8 only, turning any other byte
// into a replacement character. So the file is read as every small file is
// (FileText::readSmallFile: a regular file, up to its bound), and when those
// bytes are not what the INI reader would find in the file (a file cut at the
// bound, or one an earlier installation wrote in its code page) the reader is
// given a private copy of them in UTF-8 instead, which lives as long as this
// object (in the user's runtime folder when there is one: it may hold a
// password). The file itself is left as it is.
class SmallIniFile
{
public:
    explicit SmallIniFile(const QString &path);

    // The file was read, or why it counts as missing.
    const Outcome &read() const { return m_read; }
    // The bytes read, as they are in the file.
    const QByteArray &bytes() const { return m_bytes; }
    // What the INI reader should read: the copy, or the file itself when no
    // copy is needed or none can be made (a cut file then fails to read).
    QString readPath() const;

private:
    QString m_path;
    Outcome m_read;
    QByteArray m_bytes;
    std::unique_ptr<QTemporaryFile> m_copy;
};
