/*
 * Builds the CSV bytes. The header names the columns, field() quotes text only when needed, and
 * appendRow adds one CR LF line per record to the caller's buffer.
 */
#include "history/ExportCsv.h"

#include "core/QuotedRecordWriter.h"

namespace {
const char LineEnd[] = "\r\n";
} // namespace

QByteArray ExportCsv::header(const std::array<QString, 4> &labels)
{
    QByteArray line("time");
    for (size_t k = 0; k < labels.size(); ++k) {
        line += ',';
        line +=
            field(labels[k].isEmpty() ? QStringLiteral("V%1").arg(k + 1, 2, 10, QLatin1Char('0'))
                                      : labels[k]);
    }
    return line + LineEnd;
}

QByteArray ExportCsv::field(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    if (!bytes.contains(',') && !bytes.contains('"') && !bytes.contains('\n') &&
        !bytes.contains('\r'))
        return bytes;
    // For example, a"b becomes "a""b", with the whole field in quotes.
    bytes.replace("\"", "\"\"");
    return '"' + bytes + '"';
}

void ExportCsv::appendRow(QByteArray &out, const ReadingMoments::Moment &moment,
                          const GrafData &table, int r)
{
    ReadingMoments::appendIso(out, moment);
    for (int k = 0; k < GrafData::ValueColumns; ++k) {
        out += ',';
        // A missing value still gets its comma, so every row has five fields.
        if (table.hasValue(r, k))
            out += QuotedRecordWriter::formatSingle(table.value(r, k)).toLatin1();
    }
    out += LineEnd;
}
