#pragma once

#include "app/InstanceLock.h"
#include "core/AppPaths.h"

// The data folder a logger runs on, taken the same way by the window and by
// the service: made when it is missing (said on standard error when it
// cannot be), then locked for this logger alone, before the port is opened or
// any file written.
class LoggerFolder
{
public:
    explicit LoggerFolder(AppPaths paths);

    const AppPaths &paths() const { return m_paths; }
    InstanceLock &lock() { return m_lock; }
    const InstanceLock &lock() const { return m_lock; }

    // Takes the folder's lock; false when another logger holds it. A lock
    // that cannot be kept is said and does not stop the start.
    bool take();
    // "quenovars: already running for FOLDER (pid N)".
    QString heldElsewhere() const;

private:
    AppPaths m_paths;
    InstanceLock m_lock;
};
