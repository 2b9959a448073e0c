/*
 * Exports each day of the range in order. It first checks that the range holds at least one day
 * file, then opens the output. Each day is loaded with CAutoData4P and its records are placed in
 * time with ReadingMoments. They become CSV rows or line-protocol lines in a chunk that is flushed
 * once per day. Runs of missing days are reported through note when a run ends. An unreadable day
 * or a failed write cancels the output and returns a failure; only a successful commit returns the
 * counts.
 */
#include "history/DayExport.h"

#include "core/DayFile.h"
#include "core/OutputFile.h"
#include "graph/CAutoData4P.h"
#include "history/ExportCsv.h"
#include "history/InfluxLine.h"
#include "history/ReadingMoments.h"

#include <QDir>

namespace {
using Result = DayExport::Result;

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// A failed Result keeps days and readings at zero.
Result failed(Result::Status status, QString message)
{
    Result result;
    result.status = status;
    result.message = std::move(message);
    return result;
}

// The message is the reason that OutputFile::cannotWrite builds from the file and its cause.
Result cannotWrite(const QString &file, const QString &reason)
{
    return failed(Result::Status::CannotWrite, OutputFile::cannotWrite(file, reason).reason);
}

// Each day's lines go to the file in one write: enough to keep the system
// calls few, little enough for the memory.
bool writeAll(QIODevice &out, QByteArray &chunk)
{
    // A short write counts as a failure. The chunk is cleared either way, so the next day starts
    // empty.
    const bool written = out.write(chunk) == chunk.size();
    chunk.clear();
    return written;
}
} // namespace

DayExport::Result DayExport::run(const Request &request, const Note &note)
{
    // A range without a single day file writes nothing at all.
    if (QString none = DayFile::noneIn(request.logFolder, request.from, request.to);
        !none.isEmpty())
        return failed(Result::Status::NoDayFile, std::move(none));

    OutputFile out(request.out);
    if (const Outcome opened = out.open(); !opened.ok)
        return cannotWrite(request.out, opened.reason);
    const bool csv = request.format == Format::Csv;
    // The CSV header starts the first chunk. It is written with the first day that has readings,
    // or alone at the end if no day has any.
    QByteArray chunk = csv ? ExportCsv::header(request.labels) : QByteArray();
    const QByteArray prefix = csv ? QByteArray() : InfluxLine::prefix(request.panelLabel);

    Result result;
    const CAutoData4P loader;
    // Days without a file in a row are said once: a logger that was off
    // for a month gives one line, not thirty.
    QDate missingSince;
    // Reports the run from missingSince through `last`. A one-day run names its file, a longer run
    // names the folder.
    const auto sayMissing = [&](QDate last) {
        if (!missingSince.isValid())
            return;
        if (missingSince == last)
            note(QStringLiteral("no day file for %1 (%2); the day is left out.")
                     .arg(last.toString(Qt::ISODate),
                          shown(DayFile::path(request.logFolder, last))));
        else
            note(QStringLiteral("no day files from %1 to %2 in %3; those days are left out.")
                     .arg(missingSince.toString(Qt::ISODate), last.toString(Qt::ISODate),
                          shown(request.logFolder)));
        // Cleared so the same run is never reported twice.
        missingSince = QDate();
    };
    for (QDate day = request.from; day <= request.to; day = day.addDays(1)) {
        const QString path = DayFile::path(request.logFolder, day);
        // Each day loads into a fresh table, so only one day's records are held at a time.
        const CAutoData4P::Result loaded = loader.GetGraf1(path, GrafData());
        if (loaded.error && loaded.error->kind == LogTableError::Kind::Missing) {
            if (!missingSince.isValid())
                missingSince = day;
            continue;
        }
        // A day with a file ends any run of missing days, and that run's last day is the day
        // before.
        sayMissing(day.addDays(-1));
        if (loaded.error) {
            // Cancelled before returning, so the partial output never takes the name.
            out.cancel();
            return failed(Result::Status::DayUnreadable, loaded.error->describe());
        }
        if (loaded.damaged.any())
            note(loaded.damaged.describe(path));
        ReadingMoments moments(loaded.table, day);
        if (loaded.records == 0 || !moments.placed()) {
            note(QStringLiteral("%1 holds no reading with a time of day; the day is left out.")
                     .arg(shown(path)));
            continue;
        }
        for (int r = 0; r < loaded.records; ++r) {
            const ReadingMoments::Moment moment = moments.next();
            if (csv) {
                ExportCsv::appendRow(chunk, moment, loaded.table, r);
                // CSV counts every record, even one without values. Line protocol counts only the
                // records that gave a line.
                ++result.readings;
            } else if (InfluxLine::appendLine(chunk, prefix, moment, loaded.table, r)) {
                ++result.readings;
            }
        }
        // The day counts even if none of its records gave a line-protocol line.
        ++result.days;
        if (!writeAll(out.device(), chunk)) {
            const QString reason = out.device().errorString();
            out.cancel();
            return cannotWrite(request.out, reason);
        }
    }
    // A run that reaches the range's last day has no later day to end it, so it is reported here.
    sayMissing(request.to);
    if (!writeAll(out.device(), chunk)) {
        const QString reason = out.device().errorString();
        out.cancel();
        return cannotWrite(request.out, reason);
    }
    // Commit gives the file its name. If that fails, the result is still CannotWrite.
    if (const Outcome written = out.commit(); !written.ok)
        return cannotWrite(request.out, written.reason);
    return result;
}
