#pragma once

#include "core/Outcome.h"
#include "core/QuotedRecordReader.h"

#include <QString>
#include <optional>

// Reads one of the program's small settings files field by field, the same
// way for each of them. The file is read up to FileText::SmallFileBytes, and
// only when it is a regular file (see FileText::readSmallFile); one that
// cannot be opened, that is no regular file or that is not text (binary
// garbage, see FileText::isText) fails at its first field, just as a missing
// file does, so its reader falls back to defaults.
// Text fields longer than MaxFieldLength characters are cut to it: no setting
// needs more, and a label of a hundred thousand characters would only stall
// every window that shows it.
class SettingsFileReader
{
public:
    static constexpr qsizetype MaxFieldLength = 1000;

    explicit SettingsFileReader(const QString &path);

    bool readText(QString &out);
    bool readInt16(qint16 &out);

    // Why reading failed; empty while every read has worked.
    QString failure() const;

    // The field as it is kept: at most MaxFieldLength characters, never
    // ending in half a character.
    static QString cut(QString field);

    // The status line's note for a settings file that is there but could
    // not be used: its name, why, and what the program does instead (by
    // default, that its defaults are in use). Empty when it was read, or when
    // there is no file at all (a first start).
    static QString notUsedNote(const QString &path, const Outcome &read,
                               const QString &instead = {});

private:
    std::optional<QuotedRecordReader> m_reader;
    QString m_failure;  // why the file gave no reader
    bool m_cut = false; // the file goes on beyond what was read
};
