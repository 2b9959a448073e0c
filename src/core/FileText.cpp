#include "core/FileText.h"

#include <QSaveFile>
#include <QStringDecoder>
#include <algorithm>

QString FileText::decode(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(bytes);
}

QByteArray FileText::encode(const QString &text)
{
    return text.toUtf8();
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
