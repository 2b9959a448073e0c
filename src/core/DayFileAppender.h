#pragma once

#include "core/DayFile.h"
#include "core/DurableFile.h"
#include "core/Outcome.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <deque>
#include <iterator>
#include <vector>

// Appends records, one line each, to the day files of one folder: each
// record to the file of its own day (DayFile), through
// DurableFile::appendRecords, so a line is on the disk when append returns
// or not in the file at all, and a torn last line is set aside, never
// continued. Records the disk refuses (folder not creatable, disk full,
// file locked) are kept in memory, up to a bound, and written in order at
// the next append that succeeds: a file never gets a record ahead of an
// older one that is still waiting. Past the bound the oldest go first.
//
// `Format` says what a record is on the disk:
//   static QDate day(const Record &);        // the day whose file it joins
//   static QByteArray line(const Record &);  // its line, line end included
template <typename Record, typename Format> class DayFileAppender
{
public:
    struct Result
    {
        Outcome written;    // these records (and every kept one) are on disk, or why not
        int kept = 0;       // records waiting in memory for the next append
        qint64 dropped = 0; // records lost because too many were waiting
        // For the operator, when a torn last line was set aside in this call:
        // where from and where to, one a line. Empty otherwise.
        QString setAside;
        // The records that reached the disk in this call, oldest first.
        std::vector<Record> onDisk;
    };

    // `folder` is made at the first append; a failure to make it names it
    // as "the `folderWhat` folder". At most `maxKept` records wait.
    DayFileAppender(QString folder, QString folderWhat, int maxKept)
        : m_folder(std::move(folder)), m_folderWhat(std::move(folderWhat)), m_maxKept(maxKept)
    {
    }

    const QString &folder() const { return m_folder; }
    QString filePathFor(const QDate &day) const { return DayFile::path(m_folder, day); }

    // One record, as below.
    Result append(const Record &record) { return append(std::array<Record, 1>{record}); }

    // The records in the order given, after the kept ones, in as few writes
    // as their days allow. With none, the kept ones are tried again.
    template <typename Records> Result append(const Records &records)
    {
        m_kept.insert(m_kept.end(), std::begin(records), std::end(records));
        Result result;
        QStringList notes;
        result.written = writeKept(result.onDisk, notes);
        result.setAside = notes.join(QLatin1Char('\n'));
        // Only what is still waiting counts against the bound.
        while (m_kept.size() > size_t(m_maxKept)) {
            m_kept.pop_front();
            ++m_dropped;
        }
        result.kept = int(m_kept.size());
        result.dropped = m_dropped;
        return result;
    }

    // The records waiting in memory, oldest first.
    const std::deque<Record> &kept() const { return m_kept; }

private:
    // Writes the kept records from the oldest on; stops at the first failure
    // and leaves that record and all later ones kept. Those written join
    // `onDisk`; a torn line set aside on the way adds a note to `notes`.
    Outcome writeKept(std::vector<Record> &onDisk, QStringList &notes)
    {
        while (!m_kept.empty()) {
            if (const Outcome made = DurableFile::makeFolder(m_folder, m_folderWhat); !made.ok)
                return made;

            // The oldest kept records of one day file go in one write to it.
            const QString path = filePathFor(Format::day(m_kept.front()));
            size_t count = 0;
            QByteArray lines;
            while (count < m_kept.size() && filePathFor(Format::day(m_kept[count])) == path) {
                lines += Format::line(m_kept[count]);
                ++count;
            }

            const DurableFile::Appended appended = DurableFile::appendRecords(path, lines);
            if (!appended.setAside.isEmpty())
                notes << appended.setAside;
            if (!appended.written.ok)
                return appended.written;
            const auto end = m_kept.begin() + qsizetype(count);
            onDisk.insert(onDisk.end(), std::make_move_iterator(m_kept.begin()),
                          std::make_move_iterator(end));
            m_kept.erase(m_kept.begin(), end);
        }
        return Outcome::success();
    }

    QString m_folder;
    QString m_folderWhat;
    int m_maxKept;
    std::deque<Record> m_kept;
    qint64 m_dropped = 0;
};
