#include "core/FileText.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSaveFile>
#include <QStringDecoder>
#include <algorithm>
#include <optional>
#ifndef Q_OS_WIN
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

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

#ifndef Q_OS_WIN
// What a path that is not a regular file is, for the operator.
QString kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    if (S_ISFIFO(mode))
        return QStringLiteral("a named pipe");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("a device");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    return QStringLiteral("something else");
}

Outcome notAFile(mode_t mode)
{
    return Outcome::failure(QStringLiteral("not a file but %1").arg(kindOf(mode)));
}
#endif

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

Outcome FileText::openRegularFile(QFile &file)
{
#ifdef Q_OS_WIN
    if (QFileInfo(file.fileName()).isDir())
        return Outcome::failure(QStringLiteral("not a file but a folder"));
    if (!file.open(QIODevice::ReadOnly))
        return Outcome::failure(file.errorString());
    return Outcome::success();
#else
    const QByteArray name = QFile::encodeName(file.fileName());
    // Looked at before it is opened, so that a device is never opened at all;
    // and opened without waiting, then looked at again, so that a named pipe
    // put in its place in between cannot hold the program either.
    struct stat st
    {
    };
    if (::stat(name.constData(), &st) != 0)
        return Outcome::failure(qt_error_string(errno));
    if (!S_ISREG(st.st_mode))
        return notAFile(st.st_mode);
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return Outcome::failure(qt_error_string(errno));
    // (Waiting or not makes no difference to the reads of a regular file.)
    Outcome looked = Outcome::success();
    if (::fstat(fd, &st) != 0)
        looked = Outcome::failure(qt_error_string(errno));
    else if (!S_ISREG(st.st_mode))
        looked = notAFile(st.st_mode);
    if (!looked.ok) {
        ::close(fd);
        return looked;
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return Outcome::failure(file.errorString());
    }
    return Outcome::success();
#endif
}

FileText::SmallFile FileText::readSmallFile(const QString &path, qint64 bound)
{
    SmallFile small;
    QFile file(path);
    small.read = openRegularFile(file);
    if (!small.read.ok)
        return small;
    // One byte past the bound tells a file that goes on from one that ends there.
    small.bytes = file.read(bound + 1);
    if (file.error() != QFileDevice::NoError) {
        small.read = Outcome::failure(file.errorString());
        small.bytes.clear();
        return small;
    }
    if (small.bytes.size() > bound) {
        small.cut = true;
        small.bytes.truncate(bound);
        small.bytes.truncate(small.bytes.lastIndexOf('\n') + 1);
    }
    return small;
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
