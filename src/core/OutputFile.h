#pragma once

#include "core/Outcome.h"

#include <QFile>
#include <QSaveFile>
#include <QString>
#include <memory>

// The file a command writes for the operator (an export, an image, a
// report), one rule for all of them:
// - a regular file, or none yet, is written beside its name and takes the
//   name only when whole, so a write that fails or is cut off leaves what
//   had the name before; behind a symbolic link that is the file the link
//   leads to, and the link stays a link;
// - a character device (/dev/null, a terminal) or a named pipe is written
//   into as it is, never replaced by a file; a named pipe that nothing
//   reads from is refused at once rather than waited on;
// - a folder, a disk or a socket is refused with the reason.
class OutputFile
{
public:
    explicit OutputFile(QString path);
    ~OutputFile();
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    const QString &path() const { return m_path; }

    // How a command's output that failed is told to the operator:
    // "cannot write FILE: why", the file as the system writes paths.
    static Outcome cannotWrite(const QString &path, const QString &reason);

    // Opens the file for writing; fails with the reason.
    Outcome open();
    // Where to write, once open() succeeded.
    QFileDevice &device();
    // Whether the bytes go straight into a device or a named pipe.
    bool intoStream() const { return m_stream != nullptr; }

    // Everything written, under the name (on the disk) or through the
    // device; fails with the reason, the name then keeping what it had.
    Outcome commit();
    // Nothing of what was written takes the name. (What went into a device
    // or a pipe is gone already.)
    void cancel();

private:
    QString m_path;
    std::unique_ptr<QSaveFile> m_file;
    std::unique_ptr<QFile> m_stream;
};
