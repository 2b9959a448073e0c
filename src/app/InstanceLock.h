#pragma once

#include "core/AppPaths.h"

#include <QLockFile>
#include <QString>

// One logger per data folder. The logger that runs on a folder holds ExeName +
// ".lock" there for as long as it runs, so that a second start on the same
// folder, by whatever spelling (a symbolic link, a relative path), finds it
// held and learns the holder's pid instead of opening the port and writing the
// day file as well.
//
// A lock whose holder is gone (killed, a power cut) is taken over at once,
// whatever its age: its pid no longer runs, or now runs another program, or
// the machine has started since. While its holder lives the file stays locked
// by the holder's open descriptor, so a pid that now belongs to another
// process of the same name does not keep the folder locked either.
class InstanceLock
{
public:
    enum class State
    {
        Free,          // not tried yet, or released
        Held,          // ours
        HeldElsewhere, // another running logger holds it (holderPid())
        Unavailable,   // the lock file cannot be made (reason())
    };

    explicit InstanceLock(const AppPaths &paths);

    // Tries once, never waiting for a holder to end (only, for a moment, for
    // a lock file that another start is writing). The lock is kept until
    // release() or the end of this object.
    State take();
    void release();

    State state() const { return m_state; }
    // The pid of the logger that holds the lock, when HeldElsewhere.
    qint64 holderPid() const { return m_holderPid; }
    // Why the lock file cannot be made, when Unavailable.
    QString reason() const { return m_reason; }
    // The lock file by its canonical path: one text for every spelling of the
    // folder.
    QString key() const { return m_key; }

private:
    // The holder's pid as its lock file says; false when the file is gone or
    // not yet written whole.
    bool readHolder(qint64 &pid) const;
    // True when the lock file names `pid` but no process holds the file any
    // more; the file is then removed.
    bool removeWhenAbandoned(qint64 pid);

    QLockFile m_lock;
    QString m_key;
    State m_state = State::Free;
    qint64 m_holderPid = 0;
    QString m_reason;
};
