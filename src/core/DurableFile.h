#pragma once

#include "core/Outcome.h"

#include <QString>

// What every file that must survive a power cut needs: its folder made, or a
// plain reason why not, and its written bytes on the device before the
// program tells anyone they are kept. The daily log and the broker's outbox
// both write this way.
namespace DurableFile {

// Makes `folder` (and the folders above it). A failure names it as "the
// `what` folder" ("log", "outbox"), and says so when a file of that name
// stands where the folder belongs.
Outcome makeFolder(const QString &folder, const QString &what);

// Has the data written to the open file `handle` on the device (only the
// data and what is needed to read it back, where the system can tell the
// two apart); a handle below 0 has nothing to sync.
Outcome sync(int handle);

} // namespace DurableFile
