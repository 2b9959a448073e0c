/*
 * Reads and writes the [broker] INI file. load() starts from the defaults, default topic included,
 * and stops early if the file is missing or cannot be read or parsed. Otherwise it reads each key:
 * a bad value keeps its default and adds a sentence to `problems`, keys and sections it does not
 * know go to `unknown`, and a password others can read sets `warning`. note() turns a load into
 * one status-line sentence. save() makes the file owner-only before and after writing all keys.
 */
#include "mqtt/MqttSettingsFile.h"

#include "core/IniValue.h"
#include "core/SettingsFileReader.h"
#include "core/SmallIniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace MqttSettingsFile {

namespace {

// The one section load() reads and save() writes; any other section is reported as unknown.
const QString Section = QStringLiteral("broker");
// A key not in this list is reported as unknown, so a new setting needs its name here as well as
// in load() and save().
const QStringList Keys = {QStringLiteral("host"),     QStringLiteral("port"),
                          QStringLiteral("topic"),    QStringLiteral("client_id"),
                          QStringLiteral("username"), QStringLiteral("password"),
                          QStringLiteral("tls"),      QStringLiteral("ca_file"),
                          QStringLiteral("qos"),      QStringLiteral("max_rate")};

} // namespace

Loaded load(const QString &path, const QString &machineName)
{
    Loaded loaded;
    const QFileInfo info(path);
    // A link that leads nowhere, a folder or a pipe in its place is there
    // too, though it cannot be read.
    loaded.found = info.exists() || info.isSymLink();
    MqttSettings &s = loaded.settings;
    // Set before any early return, so a missing or unreadable file still yields the default topic.
    s.topic = MqttSettings::defaultTopic(machineName);
    if (!loaded.found)
        return loaded;

    const QString name = info.fileName();
    const SmallIniFile small(path);
    // If the read fails, `read` says why and the settings stay the defaults; note() then says
    // nothing is published.
    loaded.read = small.read();
    if (!loaded.read.ok)
        return loaded;
    QSettings file(small.readPath(), QSettings::IniFormat);
    // A file QSettings cannot parse counts as not read, not as a problem with one value.
    if (file.status() != QSettings::NoError) {
        loaded.read = Outcome::failure(QStringLiteral("not an INI file"));
        return loaded;
    }
    file.beginGroup(Section);
    // An empty host turns publishing off (MqttSettings::enabled()).
    s.host = IniValue::text(file, QStringLiteral("host")).trimmed();

    const QString port = IniValue::text(file, QStringLiteral("port")).trimmed();
    // An empty port keeps 1883; "0", "70000" or "abc" each add a problem, and the default stays.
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
    // The default topic starts with "quenovars/" and has its "+" and "#" replaced, so only a topic
    // from the file can fail these checks.
    if (s.topic.contains(QLatin1Char('+')) || s.topic.contains(QLatin1Char('#')) ||
        s.topic.contains(QChar(0)))
        loaded.problems << QStringLiteral("topic \"%1\" in %2 holds a wildcard (+ or #); "
                                          "readings need a plain topic")
                               .arg(s.topic, name);
    else if (s.topic.startsWith(QLatin1Char('$')))
        loaded.problems << QStringLiteral("topic \"%1\" in %2 starts with $, which brokers "
                                          "keep for themselves; readings need a topic of their own")
                               .arg(s.topic, name);

    s.clientId = IniValue::text(file, QStringLiteral("client_id")).trimmed();
    // Username and password are not trimmed, so spaces in them are kept.
    s.username = IniValue::text(file, QStringLiteral("username"));
    s.password = IniValue::text(file, QStringLiteral("password"));

    const QString tls = IniValue::text(file, QStringLiteral("tls"));
    // When IniValue::toSwitch() gives no value, tls keeps its default (off) and a problem is
    // added.
    if (const std::optional<bool> on = IniValue::toSwitch(tls))
        s.tls = *on;
    else
        loaded.problems << QStringLiteral("tls \"%1\" in %2 is neither true nor false")
                               .arg(tls.trimmed(), name);

    s.caFile = IniValue::text(file, QStringLiteral("ca_file")).trimmed();
    // A relative path is resolved against the INI file's folder: with the file in /opt/q and
    // ca_file=certs/../plant-ca.pem, it becomes /opt/q/plant-ca.pem.
    if (!s.caFile.isEmpty())
        s.caFile = QDir::cleanPath(info.absoluteDir().absoluteFilePath(s.caFile));

    const QString qos = IniValue::text(file, QStringLiteral("qos")).trimmed();
    if (!qos.isEmpty()) {
        // Only the exact texts "0" and "1" are accepted; "01" or "2" adds a problem.
        if (qos == QLatin1String("0") || qos == QLatin1String("1"))
            s.qos = qos.toInt();
        else
            loaded.problems << QStringLiteral("qos \"%1\" in %2 is neither 0 nor 1").arg(qos, name);
    }
    const QString rate = IniValue::text(file, QStringLiteral("max_rate")).trimmed();
    if (!rate.isEmpty()) {
        bool ok = false;
        const int number = rate.toInt(&ok);
        // 0 means no limit; a negative value or a non-number adds a problem. There is no upper
        // bound.
        if (ok && number >= 0)
            s.maxRate = number;
        else
            loaded.problems << QStringLiteral("max_rate \"%1\" in %2 is not a number of readings "
                                              "a second (0 for no limit)")
                                   .arg(rate, name);
    }
    // The keys inside [broker]; childKeys() names each key once.
    for (const QString &key : file.childKeys()) {
        if (!Keys.contains(key))
            loaded.unknown << QStringLiteral("unknown key \"%1\" in [%2]").arg(key, Section);
    }
    file.endGroup();
    // After endGroup() the groups listed are the file's top-level sections.
    for (const QString &group : file.childGroups()) {
        if (group != Section)
            loaded.unknown << QStringLiteral("unknown section [%1] (the settings go under [%2])")
                                  .arg(group, Section);
    }
    // Keys before any section are in QSettings' "General" group.
    for (const QString &key : file.childKeys())
        loaded.unknown << QStringLiteral("\"%1\" outside [%2]").arg(key, Section);

    // Only a non-empty password triggers this check, and only when the group or others may read
    // the file.
    if (!s.password.isEmpty() &&
        (info.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther)))
        loaded.warning = QStringLiteral("%1 holds a password that other users of this computer "
                                        "can read; make it private: chmod 600 %2")
                             .arg(name, QDir::toNativeSeparators(info.absoluteFilePath()));
    return loaded;
}

// For example: "quenovarsMqtt.ini: unknown key "hots" in [broker]; it names no host, so nothing is
// published."
QString note(const QString &path, const Loaded &loaded)
{
    const QString notUsed =
        SettingsFileReader::notUsedNote(path, loaded.read, QStringLiteral("nothing is published"));
    // A file that was not used is explained by SettingsFileReader, and its unknown keys are not
    // listed. A used file with no unknown keys gives an empty note.
    if (!notUsed.isEmpty() || loaded.unknown.isEmpty())
        return notUsed;
    return QStringLiteral("%1: %2; %3.")
        .arg(QFileInfo(path).fileName(), loaded.unknown.join(QStringLiteral("; ")),
             loaded.settings.enabled()
                 ? QStringLiteral("ignored")
                 : QStringLiteral("it names no host, so nothing is published"));
}

Outcome save(const QString &path, const MqttSettings &settings)
{
    constexpr QFileDevice::Permissions Private = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // The file is made private while it is still empty, and the settings
    // writer keeps a file's permissions when it replaces it.
    QFile file(path);
    // Creating the file empty first means the password is never written to a file others can read.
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
    // clear() drops every key, including unknown ones and other sections, so the file ends holding
    // just [broker] with the ten keys.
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
    out.setValue(QStringLiteral("max_rate"), settings.maxRate);
    out.endGroup();
    // sync() writes the file now, so status() reports whether this write worked.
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
