#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <array>
#include <sys/stat.h>

// What can stand where the program expects one of its small files: things
// that are no file at all, which must never be waited on or read, and a file
// far too large to be read whole.
namespace NotAFile {

enum class Kind
{
    DeviceLink, // a link to /dev/zero: endless zero bytes
    Pipe,       // a named pipe nobody writes to: opening it may wait for ever
    Folder,
    Sparse, // a sparse file of 100 MB
};

struct Case
{
    Kind kind;
    const char *name;
    const char *reason; // what the reason for refusing it says; "" for a file
};

inline constexpr std::array<Case, 4> Cases = {{
    {Kind::DeviceLink, "a link to /dev/zero", "not a file but a device"},
    {Kind::Pipe, "a named pipe", "not a file but a named pipe"},
    {Kind::Folder, "a folder", "not a file but a folder"},
    {Kind::Sparse, "a sparse file of 100 MB", ""},
}};

// Makes it at `path`, where nothing is yet; false when it cannot.
inline bool make(Kind kind, const QString &path)
{
    switch (kind) {
    case Kind::DeviceLink:
        return QFile::link(QStringLiteral("/dev/zero"), path);
    case Kind::Pipe:
        return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    case Kind::Folder:
        return QDir().mkdir(path);
    case Kind::Sparse:
        break;
    }
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.resize(qint64(100) << 20);
}

} // namespace NotAFile
