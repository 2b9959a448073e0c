// Feeds arbitrary file contents to the quoted-record reader: it must never
// crash, hang or read a field after a failure. Texts written by the writer
// must read back unchanged (a double quote becomes a single one).
#include "core/FileText.h"
#include "core/QuotedRecordReader.h"
#include "core/QuotedRecordWriter.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = FileText::decode(bytes);

    QuotedRecordReader reader(text);
    QString s;
    qint16 i = 0;
    float f = 0;
    for (int n = 0; n < 64; ++n) {
        const bool ok = n % 3 == 0   ? reader.readInt16(i)
                        : n % 3 == 1 ? reader.readText(s)
                                     : reader.readSingle(f);
        if (!ok) {
            if (!reader.error() || reader.readText(s))
                std::abort();
            break;
        }
    }

    // Round trip: any text, written as two fields, reads back as written.
    const QString field = QuotedRecordWriter::quotable(text);
    QuotedRecordReader back(QuotedRecordWriter().text(text).text(QStringLiteral("end")).line());
    QString first, second;
    if (!back.readText(first) || !back.readText(second) || first != field ||
        second != QStringLiteral("end"))
        std::abort();
    return 0;
}
