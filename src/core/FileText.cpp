#include "core/FileText.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSaveFile>
#include <QStringDecoder>
#include <algorithm>
#include <optional>

namespace {

// The chosen name; set at start-up, read by whichever thread reads a file.
struct LegacyChoice
{
    QMutex mutex;
    QByteArray name = FileText::DefaultLegacyEncoding;
};

LegacyChoice &legacyChoice()
{
    static LegacyChoice choice;
    return choice;
}

std::optional<QString> asUtf8(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return std::nullopt;
    return text;
}

} // namespace

bool FileText::isLegacyEncoding(const QString &name)
{
    if (name.isEmpty())
        return false;
    QStringDecoder decoder(name.toLatin1().constData(), QStringDecoder::Flag::Stateless);
    if (!decoder.isValid())
        return false;
    QByteArray ascii("\t\n\r");
    for (char c = 0x20; c < 0x7F; ++c)
        ascii += c;
    const QString text = decoder.decode(ascii);
    return !decoder.hasError() && text == QLatin1String(ascii);
}

bool FileText::setLegacyEncoding(const QString &name)
{
    if (!isLegacyEncoding(name))
        return false;
    LegacyChoice &choice = legacyChoice();
    const QMutexLocker lock(&choice.mutex);
    choice.name = name.toLatin1();
    return true;
}

QString FileText::legacyEncoding()
{
    LegacyChoice &choice = legacyChoice();
    const QMutexLocker lock(&choice.mutex);
    return QString::fromLatin1(choice.name);
}

QString FileText::decode(const QByteArray &bytes)
{
    if (std::optional<QString> text = asUtf8(bytes))
        return *std::move(text);
    QStringDecoder legacy(legacyEncoding().toLatin1().constData(), QStringDecoder::Flag::Stateless);
    // A toolkit without the code pages still reads every byte as something.
    if (!legacy.isValid())
        return QString::fromLatin1(bytes);
    return legacy.decode(bytes);
}

QByteArray FileText::encode(const QString &text)
{
    return text.toUtf8();
}

QByteArray FileText::toUtf8(const QByteArray &bytes)
{
    return asUtf8(bytes) ? bytes : encode(decode(bytes));
}

bool FileText::isText(const QByteArray &bytes)
{
    return std::none_of(bytes.cbegin(), bytes.cend(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && byte != '\r' && byte != '\n' && byte != '\t') || byte == 0x7F;
    });
}

Outcome FileText::replaceFile(const QString &path, const QString &text)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Outcome::failure(file.errorString());
    file.write(encode(text));
    if (!file.commit())
        return Outcome::failure(file.errorString());
    return Outcome::success();
}
