#pragma once

#include "core/Outcome.h"

#include <QString>

// One logger per serial device. Loggers on different data folders may reach
// one adapter through links of different names; replies would then be split
// between them and both would log mixed values. The logger that opens the
// device holds a lock keyed on the device's canonical path, in a folder that
// every logger of the machine shares, and writes its pid and data folder into
// it, so that another logger can say who has the device.
//
// The lock is the system's advisory lock on the open file: it ends with its
// holder, also when the holder is killed, so a lock file left behind never
// keeps a device locked.
class DeviceLock
{
public:
    // Locks are made in `folder` (lockFolder() when empty).
    explicit DeviceLock(QString folder = {});
    ~DeviceLock();
    DeviceLock(const DeviceLock &) = delete;
    DeviceLock &operator=(const DeviceLock &) = delete;

    // Takes the lock on `device` (a canonical path) for the logger of
    // `dataFolder`, releasing any lock held before. Never waits: when another
    // logger holds it, the reason names that logger's pid and data folder.
    Outcome take(const QString &device, const QString &dataFolder);
    void release();
    bool held() const { return m_fd >= 0; }

    // The lock file for `device`.
    QString pathFor(const QString &device) const;

    // /run/lock where it can be written, else the temporary folder.
    static QString lockFolder();

private:
    QString m_folder;
    QString m_path;
    int m_fd = -1;
};
