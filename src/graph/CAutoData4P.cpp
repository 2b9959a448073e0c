#include "graph/CAutoData4P.h"

#include "core/FileText.h"
#include "core/InvariantNumber.h"
#include "core/RecordFields.h"
#include "core/TimeOfDay.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

bool isAscii(QByteArrayView v)
{
    for (char c : v)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

QString toText(QByteArrayView v)
{
    return isAscii(v) ? QString::fromLatin1(v) : FileText::decode(v.toByteArray());
}

} // namespace

CAutoData4P::Result CAutoData4P::GetGraf1(const QString &path, const GrafData &previous) const
{
    Result result;
    result.table = previous;
    QFile file(path);
    if (!file.exists()) {
        result.error = LogTableError{LogTableError::Kind::Missing, 0, path, {}};
        return result;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = LogTableError{LogTableError::Kind::Unreadable, 0, path, file.errorString()};
        return result;
    }
    if (file.size() > MaxFileBytes) {
        result.error = LogTableError{LogTableError::Kind::TooLarge, 0, path,
                                     QStringLiteral("%1 bytes").arg(file.size())};
        return result;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        result.error = LogTableError{LogTableError::Kind::Unreadable, 0, path, file.errorString()};
        return result;
    }
    file.close();
    return fromBytes(bytes, previous, path);
}

CAutoData4P::Result CAutoData4P::fromBytes(QByteArrayView bytes, const GrafData &previous,
                                           const QString &path) const
{
    Result result;
    result.table = previous;
    const int columns = m_lastColumn + 1;
    auto lineOf = [&](const char *at) { return int(std::count(bytes.data(), at, '\n')) + 1; };

    const char *data = bytes.data();
    const char *const end = data + bytes.size();
    // An empty file has no data pointer at all: memchr must not see it.
    const void *nul = bytes.isEmpty() ? nullptr : std::memchr(data, '\0', size_t(bytes.size()));
    if (nul) {
        result.error = LogTableError{
            LogTableError::Kind::NotText, lineOf(static_cast<const char *>(nul)), path, {}};
        return result;
    }
    if (bytes.startsWith("\xEF\xBB\xBF"))
        data += 3;

    // Every line may be a record, but the slots grow with the records found:
    // a large file that turns out not to be a log costs no table at all.
    const qint64 lines = std::count(data, end, '\n') + 1;
    if (lines >= std::numeric_limits<int>::max() / columns) {
        result.error = LogTableError{LogTableError::Kind::TooLarge, 0, path,
                                     QStringLiteral("%1 lines").arg(lines)};
        return result;
    }
    GrafData table(int(std::min<qint64>(lines, 1024)) + 1, columns);

    QByteArrayView fields[64];
    const int wanted = std::min(columns, int(std::size(fields)));
    int lineNumber = 0;
    int firstRecordLine = 0;
    bool firstLine = true;
    int n = 0;
    bool anyNumber = false;
    QByteArrayView lastTime;
    QString lastTimeText;

    for (const char *p = data; p < end;) {
        const char *lf = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)));
        const char *lineEnd = lf ? lf : end;
        const QByteArrayView line(p, lineEnd - p);
        p = lf ? lf + 1 : end;
        ++lineNumber;
        if (RecordFields::trimmed(line).isEmpty())
            continue;

        const int count = RecordFields::split(line, fields, wanted);
        // A last line without its line end and too short for a record is a
        // write that never completed (the power failed in the middle of it):
        // no record, and no reason to refuse the records before it.
        if (!lf && count < columns)
            break;
        if (firstLine) {
            firstLine = false;
            if (count < columns) {
                result.error = LogTableError{
                    LogTableError::Kind::ShortFirstLine, lineNumber, path,
                    QStringLiteral("%1 field(s) where a record has %2").arg(count).arg(columns)};
                return result;
            }
            if (TimeOfDay::minuteOfDay(fields[0]) < 0)
                continue; // column names
        }
        if (n == 0)
            firstRecordLine = lineNumber;
        if (n + 1 >= table.slotCount())
            table.resizeSlots(int(std::min<qint64>(qint64(table.slotCount()) * 2, lines + 1)));

        // Times repeat for every record of a minute: share one text.
        if (fields[0] != lastTime) {
            lastTime = fields[0];
            lastTimeText = toText(fields[0]);
        }
        table.setCell(n, 0, lastTimeText);
        const int present = std::min(count, wanted);
        for (int c = 1; c < present; ++c) {
            if (const auto value = InvariantNumber::read(fields[c])) {
                table.setCell(n, c, *value);
                anyNumber = true;
            }
        }
        ++n;
    }

    if (n == 0)
        return result;
    if (!anyNumber && columns > 1) {
        result.error = LogTableError{LogTableError::Kind::NoReadings, firstRecordLine, path, {}};
        return result;
    }
    table.resizeSlots(n + 1);
    result.table = std::move(table);
    result.records = n;
    return result;
}
