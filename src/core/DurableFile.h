#pragma once

#include "core/Outcome.h"

#include <QString>

// What every file that must survive a power cut needs: its folder made, or a
// plain reason why not, and its written bytes on the device before the
// program tells anyone they are kept. The daily log, the alarm journal and
// the broker's outbox all write this way.
namespace DurableFile {

// Makes `folder` (and the folders above it). A failure names it as "the
// `what` folder" ("log", "outbox"), and says so when a file of that name
// stands where the folder belongs.
Outcome makeFolder(const QString &folder, const QString &what);

// Has the data written to the open file `handle` on the device (only the
// data and what is needed to read it back, where the system can tell the
// two apart); a handle below 0 has nothing to sync.
Outcome sync(int handle);

// Where a torn last line goes: beside its file, the file's name and this.
inline constexpr char TornSuffix[] = ".torn";

struct Appended
{
    Outcome written; // every line is on the device, or none is in the file
    // For the operator, when a torn last line was set aside on the way: where
    // from and where to. Empty otherwise.
    QString setAside;
};

// Appends whole lines (each with its line end) to the file of records at
// `path`, made when missing, in one write, and has them on the device before
// it returns. A write that fails is cut off again, so the same lines can go
// whole at the next try.
// A last line without its line end is a write that never completed (a power
// cut) and was never reported as written, however whole it looks: it is
// never continued. It is moved into the file of the same name and
// TornSuffix beside it, and the new lines start on a line of their own.
Appended appendRecords(const QString &path, const QByteArray &lines);

} // namespace DurableFile
