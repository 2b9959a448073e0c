#include "alarm/AlarmJournal.h"

#include "core/ClockFormats.h"
#include "core/DayFile.h"
#include "core/FileText.h"
#include "core/InvariantNumber.h"
#include "core/QuotedRecordReader.h"
#include "core/QuotedRecordWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <cmath>

namespace {

// A value or a limit as the journal keeps it: a single-precision number, as
// the panel's readings are; none for no number at all.
std::optional<float> asSingle(const std::optional<double> &value)
{
    if (!value)
        return std::nullopt;
    const auto single = static_cast<float>(*value);
    if (!std::isfinite(single))
        return std::nullopt;
    return single;
}

QuotedRecordWriter &number(QuotedRecordWriter &writer, const std::optional<double> &value)
{
    const std::optional<float> single = asSingle(value);
    return single ? writer.single(*single) : writer.emptyField();
}

// A value or limit field back: empty is none; anything else must be a
// number within single precision.
bool readNumber(QuotedRecordReader &reader, std::optional<double> &out)
{
    QString field;
    if (!reader.readText(field))
        return false;
    if (field.isEmpty()) {
        out.reset();
        return true;
    }
    const std::optional<double> number = InvariantNumber::read(field);
    if (!number)
        return false;
    const auto single = static_cast<float>(*number);
    if (!std::isfinite(single))
        return false;
    out = double(single);
    return true;
}

// One line of a journal file (without its line end) back into its event;
// nothing for a line that is not exactly one of ours.
std::optional<AlarmEvent> eventOf(const QString &line)
{
    QuotedRecordReader reader(line);
    QString time, source, condition, kind;
    AlarmEvent event;
    if (!reader.readText(time) || !reader.readText(source) || !reader.readText(condition) ||
        !reader.readText(kind) || !readNumber(reader, event.value) ||
        !readNumber(reader, event.limit))
        return std::nullopt;
    // Six fields and no more: a seventh is a line that is not ours.
    if (QString extra; reader.readText(extra))
        return std::nullopt;

    // The time in exactly the shape the journal writes, offset included: a
    // time without its offset would be a different moment on another clock.
    event.when = QDateTime::fromString(time, Qt::ISODate);
    if (!event.when.isValid() || ClockFormats::withOffset(event.when) != time)
        return std::nullopt;
    const std::optional<AlarmCondition> c = AlarmText::parseCondition(condition);
    const std::optional<AlarmEventKind> k = AlarmText::parseKind(kind);
    if (source.isEmpty() || !c || !k)
        return std::nullopt;
    event.source = source;
    event.condition = *c;
    event.kind = *k;
    return event;
}

} // namespace

AlarmJournal::AlarmJournal(QString folder)
    : m_appender(std::move(folder), QStringLiteral("alarm journal"), MaxKept)
{
}

QByteArray AlarmJournal::Format::line(const AlarmEvent &event)
{
    QuotedRecordWriter writer;
    writer.text(ClockFormats::withOffset(event.when))
        .text(event.source)
        .text(AlarmText::condition(event.condition))
        .text(AlarmText::kind(event.kind));
    number(writer, event.value);
    number(writer, event.limit);
    return FileText::encode(writer.line());
}

QString AlarmJournal::filePathFor(const QDate &day) const
{
    return m_appender.filePathFor(day);
}

AlarmJournal::Result AlarmJournal::append(const AlarmEvent &event)
{
    return append(std::vector<AlarmEvent>{event});
}

AlarmJournal::Result AlarmJournal::append(const std::vector<AlarmEvent> &events)
{
    return m_appender.append(events);
}

AlarmJournal::Events AlarmJournal::readDay(const QDate &day) const
{
    Events found;
    const QString path = filePathFor(day);
    // (A link to nowhere is a file that is there and cannot be read.)
    if (QFileInfo(path).exists() || QFileInfo(path).isSymLink()) {
        const FileText::SmallFile file = FileText::readSmallFile(path, MaxDayBytes);
        if (!file.read.ok) {
            found.read =
                Outcome::failure(QStringLiteral("cannot read %1: %2")
                                     .arg(QDir::toNativeSeparators(path), file.read.reason));
        }
        found.cut = file.cut;
        const QStringList lines = FileText::decode(file.bytes).split(QLatin1Char('\n'));
        // Every line the journal wrote ends with its line end, so the text
        // after the last one is a write that never completed: never trusted,
        // however whole it looks.
        if (!lines.last().isEmpty())
            ++found.skipped;
        for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
            QString line = lines[i];
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
            if (line.trimmed().isEmpty())
                continue;
            if (std::optional<AlarmEvent> event = eventOf(line))
                found.events.push_back(*std::move(event));
            else
                ++found.skipped;
        }
    }
    for (const AlarmEvent &event : m_appender.kept()) {
        if (event.when.date() == day)
            found.events.push_back(event);
    }
    return found;
}

AlarmJournal::Events AlarmJournal::readRecent(const QDate &today, int daysBack) const
{
    Events found;
    QStringList reasons;
    for (int back = std::max(daysBack, 0); back >= 0; --back) {
        Events day = readDay(today.addDays(-back));
        found.events.insert(found.events.end(), std::make_move_iterator(day.events.begin()),
                            std::make_move_iterator(day.events.end()));
        found.skipped += day.skipped;
        found.cut = found.cut || day.cut;
        if (!day.read.ok)
            reasons << day.read.reason;
    }
    if (!reasons.isEmpty())
        found.read = Outcome::failure(reasons.join(QStringLiteral("; ")));
    return found;
}

QString AlarmJournal::openSincePath() const
{
    return QDir(folder()).filePath(QStringLiteral("open-since.txt"));
}

std::optional<QDate> AlarmJournal::openSince() const
{
    const FileText::SmallFile file = FileText::readSmallFile(openSincePath(), 64);
    if (!file.read.ok || file.cut)
        return std::nullopt;
    const QDate day = QDate::fromString(QString::fromLatin1(file.bytes).trimmed(), Qt::ISODate);
    if (!day.isValid())
        return std::nullopt;
    return day;
}

Outcome AlarmJournal::writeOpenSince(const QDate &day)
{
    if (!QFileInfo(folder()).isDir())
        return Outcome::failure(QStringLiteral("no journal folder yet"));
    return FileText::replaceFile(openSincePath(), day.toString(Qt::ISODate) + QLatin1Char('\n'));
}

AlarmJournal::Events AlarmJournal::readOpen(const QDate &today) const
{
    QDate from = today.addDays(-RecoveryDays);
    if (const std::optional<QDate> since = openSince()) {
        from = std::min(from, *since);
    } else {
        // No date to go by: back to the oldest day file there is.
        const QStringList names = QDir(folder()).entryList(
            {QStringLiteral("[0-9][0-9][0-9][0-9][0-9][0-9].txt")}, QDir::Files, QDir::Name);
        for (const QString &name : names) {
            if (const QDate day = DayFile::dayOf(name); day.isValid()) {
                from = std::min(from, day);
                break;
            }
        }
    }
    return readRecent(today, int(std::max<qint64>(from.daysTo(today), 0)));
}
