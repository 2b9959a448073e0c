#include "core/SettingsFileReader.h"

#include "core/FileText.h"

#include <QFile>

SettingsFileReader::SettingsFileReader(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_failure = file.errorString();
        return;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        m_failure = file.errorString();
        return;
    }
    file.close();
    if (!FileText::isText(bytes)) {
        m_failure = QStringLiteral("not a text file");
        return;
    }
    m_reader.emplace(FileText::decode(bytes));
}

bool SettingsFileReader::readText(QString &out)
{
    QString field;
    if (!m_reader || !m_reader->readText(field))
        return false;
    out = cut(std::move(field));
    return true;
}

bool SettingsFileReader::readInt16(qint16 &out)
{
    return m_reader && m_reader->readInt16(out);
}

QString SettingsFileReader::failure() const
{
    if (!m_reader)
        return m_failure;
    return m_reader->error() ? m_reader->error()->describe() : QString();
}

QString SettingsFileReader::cut(QString field)
{
    if (field.size() <= MaxFieldLength)
        return field;
    qsizetype length = MaxFieldLength;
    if (field.at(length - 1).isHighSurrogate())
        --length;
    field.truncate(length);
    return field;
}
