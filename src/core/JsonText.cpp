/*
 * Builds JSON fragments by hand: string quotes text as UTF-8 with escapes, and single writes a
 * float in the files' number text, or null.
 */
#include "core/JsonText.h"

#include "core/QuotedRecordWriter.h"

#include <cmath>

QByteArray JsonText::string(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    out.reserve(utf8.size() + 2);
    out += '"';
    for (const char c : utf8) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20)
                out += "\\u00" +
                       QByteArray::number(static_cast<unsigned char>(c), 16).rightJustified(2, '0');
            else
                out += c;
        }
    }
    out += '"';
    return out;
}

QByteArray JsonText::single(std::optional<float> value)
{
    if (!value || !std::isfinite(*value))
        return QByteArrayLiteral("null");
    return QuotedRecordWriter::formatSingle(*value).toLatin1();
}
