#pragma once

#include "core/StatusKey.h"

#include <QString>

// How every part of the program tells the operator something on the status
// line. Reporters say what they have to say and nothing more; the status line
// alone decides how it all reads together (see StatusLine).
class StatusReports
{
public:
    // An outcome the operator should see (a print done or failed): on the
    // exchange's green when it went well, on the port error's red when it did
    // not, with `reason` (may be empty) as the longer story. While the port
    // fails or the panel does not answer, that stays and the outcome is shown
    // beside it.
    virtual void reportOutcome(const QString &text, bool ok, const QString &reason) = 0;

    // A problem that outlasts one exchange with the panel (a log that cannot
    // be written, panel settings that could not be saved): it stays after
    // whatever else the status line shows, on red, until cleared.
    virtual void setHeldProblem(const StatusKey &key, const QString &text,
                                const QString &reason) = 0;
    virtual void clearHeldProblem(const StatusKey &key) = 0;

    // A fact rather than a problem, one or more lines of the tooltip only:
    // the device in use, a settings file that is there but could not be
    // used, the state of publishing to the plant's broker. An empty text
    // removes the detail.
    virtual void setDetail(const StatusKey &key, const QString &text) = 0;

protected:
    StatusReports() = default;
    StatusReports(const StatusReports &) = default;
    StatusReports &operator=(const StatusReports &) = default;
    ~StatusReports() = default;
};
