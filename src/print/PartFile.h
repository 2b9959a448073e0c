#pragma once

#include "core/Outcome.h"

#include <QString>

// A file that takes its name only once it is whole, for what writes by file
// name rather than into a device (the PDF printer). It writes partPath(), a
// hidden file beside the file (".NAME.part", which no "*.pdf" picks up), and
// commit() then gives that the file's name, in place of an earlier file of
// the name. A write that fails, or a program killed part-way, leaves the name
// as it was: no file, or the earlier one whole. A part a killed program left
// behind is neither read nor counted; the next write of the same name starts
// it anew.
class PartFile
{
public:
    explicit PartFile(QString path);
    // The part goes unless it was committed.
    ~PartFile();
    PartFile(const PartFile &) = delete;
    PartFile &operator=(const PartFile &) = delete;

    const QString &path() const { return m_path; }
    const QString &partPath() const { return m_partPath; }

    // The part, on the device, under the file's name. Fails, with the
    // system's reason, when nothing was written or it cannot be renamed.
    Outcome commit();

private:
    QString m_path;
    QString m_partPath;
    bool m_committed = false;
};
