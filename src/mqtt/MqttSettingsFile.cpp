#include "mqtt/MqttSettingsFile.h"

#include "core/IniValue.h"
#include "core/SmallIniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace MqttSettingsFile {

namespace {

const QString Section = QStringLiteral("broker");

bool readSwitch(const QString &value, bool &on)
{
    const QString v = value.trimmed().toLower();
    if (v == QLatin1String("true") || v == QLatin1String("yes") || v == QLatin1String("on") ||
        v == QLatin1String("1"))
        on = true;
    else if (v == QLatin1String("false") || v == QLatin1String("no") || v == QLatin1String("off") ||
             v == QLatin1String("0") || v.isEmpty())
        on = false;
    else
        return false;
    return true;
}

} // namespace

Loaded load(const QString &path, const QString &machineName)
{
    Loaded loaded;
    const QFileInfo info(path);
    // A link that leads nowhere, a folder or a pipe in its place is there
    // too, though it cannot be read.
    loaded.found = info.exists() || info.isSymLink();
    MqttSettings &s = loaded.settings;
    s.topic = MqttSettings::defaultTopic(machineName);
    if (!loaded.found)
        return loaded;

    const QString name = info.fileName();
    const SmallIniFile small(path);
    loaded.read = small.read();
    if (!loaded.read.ok)
        return loaded;
    QSettings file(small.readPath(), QSettings::IniFormat);
    if (file.status() != QSettings::NoError) {
        loaded.read = Outcome::failure(QStringLiteral("not an INI file"));
        return loaded;
    }
    file.beginGroup(Section);
    s.host = IniValue::text(file, QStringLiteral("host")).trimmed();

    const QString port = IniValue::text(file, QStringLiteral("port")).trimmed();
    if (!port.isEmpty()) {
        bool ok = false;
        const int number = port.toInt(&ok);
        if (ok && number >= 1 && number <= 65535)
            s.port = number;
        else
            loaded.problems << QStringLiteral("port \"%1\" in %2 is not a port number (1 to 65535)")
                                   .arg(port, name);
    }

    const QString topic = IniValue::text(file, QStringLiteral("topic")).trimmed();
    if (!topic.isEmpty())
        s.topic = topic;
    if (s.topic.contains(QLatin1Char('+')) || s.topic.contains(QLatin1Char('#')) ||
        s.topic.contains(QChar(0)))
        loaded.problems << QStringLiteral("topic \"%1\" in %2 holds a wildcard (+ or #); "
                                          "readings need a plain topic")
                               .arg(s.topic, name);

    s.clientId = IniValue::text(file, QStringLiteral("client_id")).trimmed();
    s.username = IniValue::text(file, QStringLiteral("username"));
    s.password = IniValue::text(file, QStringLiteral("password"));

    const QString tls = IniValue::text(file, QStringLiteral("tls"));
    if (!readSwitch(tls, s.tls))
        loaded.problems << QStringLiteral("tls \"%1\" in %2 is neither true nor false")
                               .arg(tls.trimmed(), name);

    s.caFile = IniValue::text(file, QStringLiteral("ca_file")).trimmed();
    if (!s.caFile.isEmpty())
        s.caFile = QDir::cleanPath(info.absoluteDir().absoluteFilePath(s.caFile));

    const QString qos = IniValue::text(file, QStringLiteral("qos")).trimmed();
    if (!qos.isEmpty()) {
        if (qos == QLatin1String("0") || qos == QLatin1String("1"))
            s.qos = qos.toInt();
        else
            loaded.problems << QStringLiteral("qos \"%1\" in %2 is neither 0 nor 1").arg(qos, name);
    }
    file.endGroup();

    if (!s.password.isEmpty() &&
        (info.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther)))
        loaded.warning = QStringLiteral("%1 holds a password that other users of this computer "
                                        "can read; make it private: chmod 600 %2")
                             .arg(name, QDir::toNativeSeparators(info.absoluteFilePath()));
    return loaded;
}

Outcome save(const QString &path, const MqttSettings &settings)
{
    constexpr QFileDevice::Permissions Private = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // The file is made private while it is still empty, and the settings
    // writer keeps a file's permissions when it replaces it.
    QFile file(path);
    if (!file.exists()) {
        if (!file.open(QIODevice::WriteOnly))
            return Outcome::failure(QStringLiteral("cannot create %1: %2")
                                        .arg(QDir::toNativeSeparators(path), file.errorString()));
        file.close();
    }
    if (!file.setPermissions(Private))
        return Outcome::failure(QStringLiteral("cannot make %1 private: %2")
                                    .arg(QDir::toNativeSeparators(path), file.errorString()));

    QSettings out(path, QSettings::IniFormat);
    out.clear();
    out.beginGroup(Section);
    out.setValue(QStringLiteral("host"), settings.host);
    out.setValue(QStringLiteral("port"), settings.port);
    out.setValue(QStringLiteral("topic"), settings.topic);
    out.setValue(QStringLiteral("client_id"), settings.clientId);
    out.setValue(QStringLiteral("username"), settings.username);
    out.setValue(QStringLiteral("password"), settings.password);
    out.setValue(QStringLiteral("tls"),
                 settings.tls ? QStringLiteral("true") : QStringLiteral("false"));
    out.setValue(QStringLiteral("ca_file"), settings.caFile);
    out.setValue(QStringLiteral("qos"), settings.qos);
    out.endGroup();
    out.sync();
    if (out.status() != QSettings::NoError)
        return Outcome::failure(
            QStringLiteral("cannot write %1").arg(QDir::toNativeSeparators(path)));
    // Whatever the writer did, the file ends private.
    if (!QFile::setPermissions(path, Private))
        return Outcome::failure(
            QStringLiteral("cannot make %1 private").arg(QDir::toNativeSeparators(path)));
    return Outcome::success();
}

} // namespace MqttSettingsFile
