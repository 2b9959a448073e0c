/*
 * Keeps summaries of the log folder's day files, one per date, both in memory and as binary .sum
 * files in a .summary folder beside them. day() answers from memory, then from the summary file,
 * then by reading the day file. Today's summary stays in memory only and grows from its day file,
 * while a past day's summary is written to disk. A summary is matched to its day file first by a
 * Stamp of size, times, device and inode, and then, where that cannot tell, by the content's
 * length and CRC. prepare() fills a range of days on several threads, and keepMinutes() bounds how
 * many days keep minute detail.
 */
#include "history/SummaryCache.h"

#include "core/ClockFormats.h"
#include "core/Crc32.h"
#include "core/DayFile.h"
#include "core/DurableFile.h"
#include "core/FileText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QThread>
#include <QtEndian>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <thread>

namespace {

// Eight bytes that open every summary file; decodeStored refuses anything that does not start with
// them.
constexpr char Magic[8] = {'Q', 'N', 'D', 'A', 'Y', 'S', 'U', 'M'};
// The head in encode's order: magic, version, minute count, nine 8-byte fields from the day file's
// size to the content's length, the content CRC, the damaged-line count and DamagedLines::Named
// line numbers.
constexpr qsizetype HeadBytes =
    8 + 4 + 4 + 8 + 8 + 8 + 8 + 8 + 8 + 8 + 8 + 8 + 4 + 4 + 4 * DamagedLines::Named;
// One probe's statistic in a slot: float minimum, float maximum, double sum and a 32-bit count, 20
// bytes in all.
constexpr qsizetype StatBytes = 4 + 4 + 8 + 4;
constexpr qsizetype MinuteBytes = StatBytes * DaySummary::Probes;
constexpr qsizetype CrcBytes = 4;

// The head, MaxHours hour slots and their CRC. This is a fixed size, so reading only this much
// yields the hours of any summary file.
constexpr qsizetype HoursPartBytes = HeadBytes + DaySummary::MaxHours * MinuteBytes + CrcBytes;

qsizetype fileBytes(qsizetype minutes)
{
    // A whole file is the hours part, then the minute slots and a CRC over them alone;
    // decodeStored accepts no other size.
    return HoursPartBytes + minutes * MinuteBytes + CrcBytes;
}

// Numbers in and out of the file, little-endian whatever the machine.
class Writer
{
public:
    // The buffer is sized up front and never grown or bounds-checked, so callers must size it with
    // fileBytes for what they put into it.
    explicit Writer(qsizetype size) : m_bytes(size, Qt::Uninitialized) {}
    template <typename T> void put(T value)
    {
        qToLittleEndian(value, m_bytes.data() + m_at);
        m_at += qsizetype(sizeof(T));
    }
    void put(float value)
    {
        // Floating-point values go out as their bit patterns, so the same little-endian conversion
        // applies to them.
        quint32 bits;
        std::memcpy(&bits, &value, sizeof bits);
        put(bits);
    }
    void put(double value)
    {
        quint64 bits;
        std::memcpy(&bits, &value, sizeof bits);
        put(bits);
    }
    void putBytes(const char *bytes, qsizetype n)
    {
        std::memcpy(m_bytes.data() + m_at, bytes, size_t(n));
        m_at += n;
    }
    QByteArray &bytes() { return m_bytes; }
    qsizetype at() const { return m_at; }

private:
    QByteArray m_bytes;
    qsizetype m_at = 0;
};

class Reader
{
public:
    // The reader knows no end: callers check the byte count before reading.
    explicit Reader(const char *p) : m_p(p) {}
    template <typename T> T get()
    {
        const T value = qFromLittleEndian<T>(m_p);
        m_p += sizeof(T);
        return value;
    }
    float getFloat()
    {
        const quint32 bits = get<quint32>();
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    double getDouble()
    {
        const quint64 bits = get<quint64>();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

private:
    const char *m_p;
};

qint64 nanoseconds(const struct timespec &t)
{
    return qint64(t.tv_sec) * 1'000'000'000 + qint64(t.tv_nsec);
}

} // namespace

SummaryCache::SummaryCache(QString logFolder, const Clock &clock)
    : m_logFolder(std::move(logFolder)), m_clock(clock)
{
}

QString SummaryCache::dayFilePath(const QDate &date) const
{
    return DayFile::path(m_logFolder, date);
}

SummaryCache::Stamp SummaryCache::stampOf(const QDate &date) const
{
    struct stat st
    {
    };
    // A missing path, or one that is not a regular file, gives a default Stamp; day() and
    // prepare() treat a size below zero as no day file.
    if (::stat(QFile::encodeName(dayFilePath(date)).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    // Besides size and modification time, the stamp records the change time, device and inode of
    // the day file.
    return {qint64(st.st_size), nanoseconds(st.st_mtim), nanoseconds(st.st_ctim),
            quint64(st.st_dev), quint64(st.st_ino),      date};
}

DaySummary::Content SummaryCache::contentOf(const QString &path)
{
    QFile file(path);
    if (!FileText::openRegularFile(file).ok)
        return {};
    DaySummary::Content content{0, 0};
    // The file is read in 256 KiB chunks with a running CRC, so it is never held whole; an empty
    // file gives length 0 and the starting CRC 0.
    QByteArray chunk(qsizetype(256) << 10, Qt::Uninitialized);
    for (;;) {
        const qint64 got = file.read(chunk.data(), chunk.size());
        // A read error gives the default Content, the same as a file that could not be opened.
        if (got < 0)
            return {};
        if (got == 0)
            return content;
        content.crc = Crc32::of(content.crc, QByteArrayView(chunk.constData(), got));
        content.bytes += got;
    }
}

QString SummaryCache::summaryFolder() const
{
    return m_logFolder + QStringLiteral("/.summary");
}

QString SummaryCache::summaryPath(const QDate &date) const
{
    return summaryFolder() + QLatin1Char('/') + ClockFormats::yymmdd(date) + QStringLiteral(".sum");
}

std::shared_ptr<const DaySummary> SummaryCache::day(const QDate &date, DaySummary::Detail detail)
{
    const bool hoursWanted = detail == DaySummary::Detail::Hours;
    // Both outcomes are reset on each call, so they report only on this one.
    m_lastWrite = Outcome::success();
    m_lastRead = Outcome::success();
    const QString path = dayFilePath(date);
    const Stamp stamp = stampOf(date);
    // With the day file gone, any summary held for it goes as well.
    if (stamp.size < 0) {
        m_days.remove(date);
        m_lastSource = Source::NoDayFile;
        m_lastRead = Outcome::failure(QStringLiteral("no day file %1").arg(path));
        return nullptr;
    }
    const bool today = date == m_clock.now().date();

    auto held = m_days.find(date);
    if (held != m_days.end()) {
        if (held->stamp == stamp) {
            m_lastSource = Source::Memory;
            if (!today && held->summary->keepsTable()) {
                // Yesterday's summary, made while it was today's: it no
                // longer grows, so it lets go of its table and gets its file.
                held->summary = std::make_shared<DaySummary>(*held->summary);
                held->summary->keepTable(false);
                m_lastWrite = writeFile(date, *held->summary, stamp);
                keepMinutes(date);
            }
            // A held summary of hours alone does not serve a request for minutes; a past day then
            // falls through to its summary file.
            if (hoursWanted || held->summary->hasMinutes())
                return held->summary;
        }
        // Today's summary is updated from the day file, rather than built anew, when its stamp
        // changed or when minutes were wanted and missing.
        if (today) {
            // Copies handed out stay as they were: the summary grows in a
            // copy of its own when anyone still holds it.
            if (held->summary.use_count() > 1)
                held->summary = std::make_shared<DaySummary>(*held->summary);
            m_lastRead = held->summary->update(path);
            // A failed update drops the entry, so the next call starts over from the day file.
            if (!m_lastRead.ok) {
                m_days.erase(held);
                m_lastSource = Source::NoDayFile;
                return nullptr;
            }
            held->stamp = stamp;
            m_lastSource = Source::Grown;
            return held->summary;
        }
    }

    if (!today) {
        bool restamp = false;
        if (std::optional<DaySummary> stored = readFile(date, stamp, detail, restamp)) {
            // The file's content matched even though its stamp did not. It is rewritten with the
            // new stamp so the next lookup needs no hashing.
            if (restamp)
                restampFile(date, stamp);
            auto summary = std::make_shared<DaySummary>(std::move(*stored));
            m_days.insert(date, {summary, stamp});
            if (summary->hasMinutes())
                keepMinutes(date);
            m_lastSource = Source::File;
            return summary;
        }
    }

    auto summary = std::make_shared<DaySummary>();
    // Only today's summary keeps its table, so that it can grow as records are added.
    summary->keepTable(today);
    m_lastRead = summary->update(path);
    if (!m_lastRead.ok) {
        m_days.remove(date);
        m_lastSource = Source::NoDayFile;
        return nullptr;
    }
    m_lastSource = Source::DayFile;
    // Today's summary is held but not written, because its day file is still being added to.
    if (today) {
        m_days.insert(date, {summary, stamp});
        return summary;
    }
    m_lastWrite = writeFile(date, *summary, stamp);
    // A range of months asks for hours: the minutes made on the way are
    // in the file for when they are wanted.
    if (hoursWanted)
        summary = std::make_shared<DaySummary>(summary->hoursOnly());
    m_days.insert(date, {summary, stamp});
    if (summary->hasMinutes())
        keepMinutes(date);
    return summary;
}

std::optional<DaySummary> SummaryCache::readFile(const QDate &date, const Stamp &stamp,
                                                 DaySummary::Detail detail, bool &restamp) const
{
    restamp = false;
    QFile file(summaryPath(date));
    if (!FileText::openRegularFile(file).ok)
        return std::nullopt;
    struct stat st
    {
    };
    if (::fstat(file.handle(), &st) != 0)
        return std::nullopt;
    // For hours, only the fixed prefix is read. For minutes, one byte more than the largest valid
    // file is read, enough to take any valid file whole.
    const qsizetype wanted = detail == DaySummary::Detail::Hours
                                 ? HoursPartBytes
                                 : fileBytes(DaySummary::MaxMinutes) + 1;
    const QByteArray bytes = file.read(wanted);
    std::optional<Stored> stored = decodeStored(bytes, detail, file.size());
    // Another day's summary (copied or linked under this day's name) is
    // never this day's, whatever its day file looks like.
    if (!stored || stored->stamp.day != date)
        return std::nullopt;
    // A day file changed in the clock tick its summary was written in, or
    // before, looks the same by its times as it did: only the content tells.
    const bool sameTick = stamp.changedNs >= nanoseconds(st.st_mtim);
    // When the stamp is equal and the day file last changed before the summary file was written,
    // the summary is trusted without reading the day file.
    if (stored->stamp == stamp && !sameTick)
        return std::move(stored->summary);
    const DaySummary::Content made = stored->summary.content();
    // Otherwise, the summary's record of what it was made from must be known and must match the
    // day file's length and CRC; if not, the summary is rebuilt.
    if (!made.known() || made.bytes != stamp.size || contentOf(dayFilePath(date)) != made)
        return std::nullopt;
    restamp = true;
    return std::move(stored->summary);
}

void SummaryCache::restampFile(const QDate &date, const Stamp &stamp)
{
    QFile file(summaryPath(date));
    if (!FileText::openRegularFile(file).ok)
        return;
    // The whole file is read again so the minutes survive the rewrite. Any failure leaves the old
    // file in place, and it is checked by content again next time.
    const QByteArray bytes = file.read(fileBytes(DaySummary::MaxMinutes) + 1);
    file.close();
    if (std::optional<Stored> stored =
            decodeStored(bytes, DaySummary::Detail::Minutes, bytes.size()))
        writeFile(date, stored->summary, stamp);
}

int SummaryCache::prepare(const QDate &from, const QDate &to)
{
    const QDate today = m_clock.now().date();
    struct Job
    {
        QDate date;
        Stamp stamp;
    };
    std::vector<Job> jobs;
    for (QDate date = from; date.isValid() && date <= to; date = date.addDays(1)) {
        // Today is never prepared, since its summary keeps growing, and days already held are left
        // as they are.
        if (date == today || m_days.contains(date))
            continue;
        const Stamp stamp = stampOf(date);
        if (stamp.size < 0)
            continue;
        // The hours alone tell whether the file is there, whole and of this
        // day file: a few kilobytes, kept for the chart that asked.
        bool restamp = false;
        if (std::optional<DaySummary> stored =
                readFile(date, stamp, DaySummary::Detail::Hours, restamp)) {
            if (restamp)
                restampFile(date, stamp);
            m_days.insert(date, {std::make_shared<DaySummary>(std::move(*stored)), stamp});
        } else {
            jobs.push_back({date, stamp});
        }
    }
    if (jobs.empty())
        return 0;
    // Made once here, not by each thread at once.
    if (!DurableFile::makeFolder(summaryFolder(), QStringLiteral("summary")).ok)
        return 0;
    // Each job reads its own day file and writes its own summary file: the
    // threads share nothing but the next job's number.
    std::atomic<size_t> next{0};
    std::atomic<int> made{0};
    std::vector<std::optional<DaySummary>> hours(jobs.size());
    const auto work = [&] {
        // next++ is an atomic fetch-and-add, so each job number goes to exactly one thread.
        for (size_t j = next++; j < jobs.size(); j = next++) {
            DaySummary summary;
            // A day file that cannot be read gets no entry and does not count as made.
            if (!summary.update(dayFilePath(jobs[j].date)).ok)
                continue;
            if (writeFile(jobs[j].date, summary, jobs[j].stamp).ok)
                ++made;
            // Each thread writes only the elements of the jobs it took, so hours needs no lock.
            hours[j] = summary.hoursOnly();
        }
    };
    // The calling thread works too, so there is one helper fewer than the cores or jobs: 8 cores
    // and 3 jobs give 2 helpers, and one job gives none.
    const int helpers = std::min(std::max(QThread::idealThreadCount(), 1), int(jobs.size())) - 1;
    std::vector<std::thread> threads;
    threads.reserve(size_t(helpers));
    for (int t = 0; t < helpers; ++t)
        threads.emplace_back(work);
    work();
    for (std::thread &thread : threads)
        thread.join();
    // m_days is filled only after every thread has joined, and only by this thread.
    for (size_t j = 0; j < jobs.size(); ++j)
        if (hours[j])
            m_days.insert(jobs[j].date,
                          {std::make_shared<DaySummary>(std::move(*hours[j])), jobs[j].stamp});
    // The count is of summary files written, not of days prepared.
    return made;
}

qint64 SummaryCache::heldBytes() const
{
    qint64 bytes = 0;
    // An estimate: fixed sizes per entry plus one Slot for each minute held.
    for (const Entry &entry : m_days)
        bytes += qint64(sizeof(DaySummary) + sizeof(Entry)) +
                 qint64(entry.summary->minuteCount()) * qint64(sizeof(DaySummary::Slot));
    return bytes;
}

void SummaryCache::keepMinutes(const QDate &date)
{
    m_minuteDays.push_back(date);
    // Past MaxMinuteDays listed dates, the oldest is cut back to hours. This is skipped when the
    // date is listed again later, still keeps its table, or is no longer held.
    while (m_minuteDays.size() > size_t(MaxMinuteDays)) {
        const QDate oldest = m_minuteDays.front();
        m_minuteDays.pop_front();
        auto held = m_days.find(oldest);
        if (held != m_days.end() && held->summary->hasMinutes() && !held->summary->keepsTable() &&
            std::find(m_minuteDays.begin(), m_minuteDays.end(), oldest) == m_minuteDays.end())
            held->summary = std::make_shared<DaySummary>(held->summary->hoursOnly());
    }
}

Outcome SummaryCache::writeFile(const QDate &date, const DaySummary &summary,
                                const Stamp &stamp) const
{
    if (const Outcome made = DurableFile::makeFolder(summaryFolder(), QStringLiteral("summary"));
        !made.ok)
        return made;
    // The summary file is the program's own: a link, a pipe or a device
    // standing under its name is taken away, never written through (a link
    // would have the save replace whatever it points to).
    const QString path = summaryPath(date);
    // A summary that grew with today's records was not read from the file
    // whole: what it was made from is the file as it is now, the same as
    // its stamp says.
    DaySummary::Content content = summary.content();
    if (!content.known())
        content = contentOf(dayFilePath(date));
    const QFileInfo standing(path);
    if (standing.isSymLink() || (standing.exists() && !standing.isFile()))
        QFile::remove(path);
    // Written beside it and put in its place in one step: a reader sees the
    // old file or the new one, never half of one. Not waited for on the
    // device: a summary lost to a power cut is made again from its day file
    // like any missing or damaged one, and a year's first summaries need not
    // wait for hundreds of syncs.
    QTemporaryFile file(path + QStringLiteral(".XXXXXX"));
    // The temporary name lies in the same folder, so the rename below stays on one file system.
    if (!file.open())
        return Outcome::failure(file.errorString());
    // As readable as the day files (a temporary file is its owner's alone).
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                        QFileDevice::ReadOther);
    const QByteArray bytes = encode(summary, stamp, content);
    if (file.write(bytes) != bytes.size() || !file.flush())
        return Outcome::failure(file.errorString());
    // rename replaces the target in one step; on failure, the temporary file is still auto-removed
    // when it goes out of scope.
    if (std::rename(QFile::encodeName(file.fileName()).constData(),
                    QFile::encodeName(path).constData()) != 0)
        return Outcome::failure(QString::fromLocal8Bit(std::strerror(errno)));
    file.setAutoRemove(false);
    return Outcome::success();
}

qsizetype SummaryCache::hoursBytes()
{
    return HoursPartBytes;
}

namespace {
void putSlot(Writer &out, const DaySummary::Slot &slot)
{
    // The field order here must match getSlot exactly: minimum, maximum, sum, count.
    for (const DaySummary::Stat &s : slot) {
        out.put(s.min);
        out.put(s.max);
        out.put(s.sum);
        out.put(quint32(s.count));
    }
}

void getSlot(Reader &in, DaySummary::Slot &slot)
{
    for (DaySummary::Stat &s : slot) {
        s.min = in.getFloat();
        s.max = in.getFloat();
        s.sum = in.getDouble();
        s.count = in.get<quint32>();
    }
}
} // namespace

QByteArray SummaryCache::encode(const DaySummary &summary, const Stamp &stamp)
{
    return encode(summary, stamp, summary.content());
}

QByteArray SummaryCache::encode(const DaySummary &summary, const Stamp &stamp,
                                const DaySummary::Content &content)
{
    const int minutes = summary.minuteCount();
    Writer out(fileBytes(minutes));
    out.putBytes(Magic, sizeof Magic);
    out.put(FormatVersion);
    out.put(quint32(minutes));
    out.put(qint64(stamp.size));
    out.put(qint64(stamp.modifiedNs));
    out.put(qint64(summary.records()));
    out.put(qint64(summary.unplaced()));
    out.put(qint64(stamp.day.toJulianDay()));
    out.put(qint64(stamp.changedNs));
    out.put(quint64(stamp.device));
    out.put(quint64(stamp.inode));
    out.put(qint64(content.bytes));
    out.put(quint32(content.crc));
    const DamagedLines &damaged = summary.damaged();
    out.put(quint32(damaged.count));
    for (const int line : damaged.lines)
        out.put(quint32(line));
    for (const DaySummary::Slot &hour : summary.hours())
        putSlot(out, hour);
    // The first CRC covers the head and the hours, and the second covers the minutes alone, so the
    // hours can be checked without reading the minutes.
    out.put(Crc32::of(QByteArrayView(out.bytes()).first(out.at())));
    for (int m = 0; m < minutes; ++m)
        putSlot(out, summary.minute(m));
    out.put(
        Crc32::of(QByteArrayView(out.bytes()).sliced(HoursPartBytes, out.at() - HoursPartBytes)));
    return out.bytes();
}

std::optional<DaySummary> SummaryCache::decode(QByteArrayView bytes, const Stamp &stamp,
                                               DaySummary::Detail detail, qint64 fileSize)
{
    std::optional<Stored> stored = decodeStored(bytes, detail, fileSize);
    // decode requires the exact stamp, whereas readFile can fall back to comparing content.
    if (!stored || !(stored->stamp == stamp))
        return std::nullopt;
    return std::move(stored->summary);
}

std::optional<SummaryCache::Stored>
SummaryCache::decodeStored(QByteArrayView bytes, DaySummary::Detail detail, qint64 fileSize)
{
    // A negative size means the bytes are the whole file.
    if (fileSize < 0)
        fileSize = bytes.size();
    if (bytes.size() < HoursPartBytes || std::memcmp(bytes.data(), Magic, sizeof Magic) != 0)
        return std::nullopt;
    Reader in(bytes.data() + sizeof Magic);
    if (in.get<quint32>() != FormatVersion)
        return std::nullopt;
    const quint32 minutes = in.get<quint32>();
    // The minute count must lie between MinutesPerDay and MaxMinutes and match the file's size
    // exactly, so a truncated or padded file is refused.
    if (minutes < quint32(DaySummary::MinutesPerDay) || minutes > quint32(DaySummary::MaxMinutes) ||
        fileSize != fileBytes(qsizetype(minutes)))
        return std::nullopt;
    const qsizetype hoursEnd = HoursPartBytes - CrcBytes;
    // The head and hours are checked by CRC before any field in them is used.
    if (Crc32::of(bytes.first(hoursEnd)) != qFromLittleEndian<quint32>(bytes.data() + hoursEnd))
        return std::nullopt;
    Stamp made;
    made.size = in.get<qint64>();
    made.modifiedNs = in.get<qint64>();
    const qint64 records = in.get<qint64>();
    const qint64 unplaced = in.get<qint64>();
    made.day = QDate::fromJulianDay(in.get<qint64>());
    made.changedNs = in.get<qint64>();
    made.device = in.get<quint64>();
    made.inode = in.get<quint64>();
    DaySummary::Content content;
    content.bytes = in.get<qint64>();
    content.crc = in.get<quint32>();
    DamagedLines damaged;
    damaged.count = int(in.get<quint32>());
    for (int &line : damaged.lines)
        line = int(in.get<quint32>());
    const auto stored = [&](DaySummary summary) {
        summary.setContent(content);
        summary.setDamaged(damaged);
        return Stored{std::move(summary), made};
    };
    if (detail == DaySummary::Detail::Hours) {
        std::array<DaySummary::Slot, DaySummary::MaxHours> hours;
        for (DaySummary::Slot &hour : hours)
            getSlot(in, hour);
        // Whether more than MinutesPerDay minutes were stored is passed on, though no minute is
        // read or checked.
        return stored(DaySummary::fromHours(hours, records, unplaced,
                                            minutes > quint32(DaySummary::MinutesPerDay)));
    }
    // Minute detail needs the whole file in the bytes, not just its hours part.
    if (bytes.size() != fileSize)
        return std::nullopt;
    const qsizetype minutesEnd = bytes.size() - CrcBytes;
    if (Crc32::of(bytes.sliced(HoursPartBytes, minutesEnd - HoursPartBytes)) !=
        qFromLittleEndian<quint32>(bytes.data() + minutesEnd))
        return std::nullopt;
    Reader minuteIn(bytes.data() + HoursPartBytes);
    std::vector<DaySummary::Slot> kept(minutes);
    for (DaySummary::Slot &slot : kept)
        getSlot(minuteIn, slot);
    return stored(DaySummary::fromMinutes(std::move(kept), records, unplaced));
}
