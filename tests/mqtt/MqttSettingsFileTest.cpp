#include "mqtt/MqttSettingsFile.h"
#include "support/LegacyEncodingScope.h"
#include "support/QtPrinters.h"
#include "support/TempProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

const QString Name = QStringLiteral("quenovarsMqtt.ini");

// Every field of the settings, each named when it differs.
void expectSameSettings(const MqttSettings &got, const MqttSettings &expected)
{
    EXPECT_EQ(got.host, expected.host);
    EXPECT_EQ(got.port, expected.port);
    EXPECT_EQ(got.topic, expected.topic);
    EXPECT_EQ(got.clientId, expected.clientId);
    EXPECT_EQ(got.username, expected.username);
    EXPECT_EQ(got.password, expected.password);
    EXPECT_EQ(got.tls, expected.tls);
    EXPECT_EQ(got.caFile, expected.caFile);
    EXPECT_EQ(got.qos, expected.qos);
    EXPECT_EQ(got.maxRate, expected.maxRate);
}

class MqttSettingsFileTest : public ::testing::Test
{
protected:
    QString path() const { return m_folder.file(Name); }
    MqttSettingsFile::Loaded load() const
    {
        return MqttSettingsFile::load(path(), QStringLiteral("plc-7"));
    }
    void write(const QByteArray &text,
               QFileDevice::Permissions permissions = QFileDevice::ReadOwner |
                                                      QFileDevice::WriteOwner |
                                                      QFileDevice::ReadGroup |
                                                      QFileDevice::ReadOther) const
    {
        m_folder.write(Name, text);
        QFile::setPermissions(path(), permissions);
    }

    TempProgramFolder m_folder;
};

TEST_F(MqttSettingsFileTest, NoFileOrNoHostPublishesNothingAndWritesNothing)
{
    const MqttSettingsFile::Loaded none = load();
    EXPECT_FALSE(none.found);
    EXPECT_FALSE(none.settings.enabled());
    EXPECT_TRUE(none.problems.isEmpty());
    EXPECT_TRUE(m_folder.entries().isEmpty());

    write("[broker]\nport=1884\ntopic=plant/x\n");
    const MqttSettingsFile::Loaded noHost = load();
    EXPECT_TRUE(noHost.found);
    EXPECT_FALSE(noHost.settings.enabled());
}

TEST_F(MqttSettingsFileTest, ValuesAsTypedWithTheirDefaults)
{
    struct Case
    {
        const char *name;
        QByteArray ini;
        MqttSettings expected;
    };
    MqttSettings hostOnly;
    hostOnly.host = QStringLiteral("broker.plant");
    hostOnly.topic = QStringLiteral("quenovars/plc-7/panel1");

    MqttSettings full;
    full.host = QStringLiteral("10.1.2.3");
    full.port = 8883;
    full.topic = QStringLiteral("plant/line3/panel1");
    full.clientId = QStringLiteral("line3-logger");
    full.username = QStringLiteral("logger");
    full.password = QStringLiteral("a,b");
    full.tls = true;
    full.caFile = QString(); // filled below: relative to the file's folder
    full.qos = 0;
    full.maxRate = 0;

    MqttSettings quoted = hostOnly;
    quoted.password = QStringLiteral("pass, with; specials=\"x\"");

    const Case cases[] = {
        {"host only", "[broker]\nhost = broker.plant \n", hostOnly},
        {"everything",
         "[broker]\nhost=10.1.2.3\nport=8883\ntopic=plant/line3/panel1\nclient_id=line3-logger\n"
         "username=logger\npassword=a,b\ntls=true\nca_file=certs/plant-ca.pem\nqos=0\n"
         "max_rate=0\n",
         full},
        {"quoted password",
         "[broker]\nhost=broker.plant\npassword=\"pass, with; specials=\\\"x\\\"\"\n", quoted},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        write(c.ini);
        const MqttSettingsFile::Loaded loaded = load();
        ASSERT_TRUE(loaded.problems.isEmpty()) << qPrintable(loaded.problems.join('\n'));
        MqttSettings expected = c.expected;
        if (QByteArray(c.name) == "everything")
            expected.caFile =
                QFileInfo(m_folder.file(QStringLiteral("certs/plant-ca.pem"))).absoluteFilePath();
        expectSameSettings(loaded.settings, expected);
    }
}

TEST_F(MqttSettingsFileTest, UnusableValuesAreNamedOneByOne)
{
    write("[broker]\nhost=b\nport=18830x\nqos=2\ntls=maybe\ntopic=plant/#\n");
    const MqttSettingsFile::Loaded loaded = load();
    ASSERT_EQ(loaded.problems.size(), 4) << qPrintable(loaded.problems.join('\n'));
    const QString all = loaded.problems.join('\n');
    for (const char *part : {"port \"18830x\"", "qos \"2\"", "tls \"maybe\"", "plant/#"})
        EXPECT_TRUE(all.contains(QLatin1String(part))) << part << "\n" << qPrintable(all);
    EXPECT_TRUE(all.contains(Name));

    for (const char *ini : {"[broker]\nhost=b\nport=0\n", "[broker]\nhost=b\nport=65536\n",
                            "[broker]\nhost=b\nmax_rate=-1\n", "[broker]\nhost=b\nmax_rate=fast\n",
                            // The broker's own topics: it would take the readings and drop them.
                            "[broker]\nhost=b\ntopic=$SYS/plant\n"}) {
        SCOPED_TRACE(ini);
        write(ini);
        EXPECT_EQ(load().problems.size(), 1);
    }
}

// A section or key typed wrong changes nothing, and says so, with or without
// a host to publish to.
TEST_F(MqttSettingsFileTest, UnknownSectionsAndKeysAreNamed)
{
    struct Case
    {
        const char *name;
        QByteArray ini;
        QStringList unknown;
        const char *consequence;
    };
    const Case cases[] = {
        {"the wrong section",
         "[mqtt]\nhost=b\n",
         {"unknown section [mqtt] (the settings go under [broker])"},
         "nothing is published"},
        {"a key typed wrong",
         "[broker]\nhost=b\nmax-rate=5\n",
         {"unknown key \"max-rate\" in [broker]"},
         "ignored"},
        {"a key before any section",
         "host=b\n[broker]\n",
         {"\"host\" outside [broker]"},
         "nothing is published"},
        {"all known", "[broker]\nhost=b\nmax_rate=5\n", {}, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        write(c.ini);
        const MqttSettingsFile::Loaded loaded = load();
        EXPECT_EQ(loaded.unknown, c.unknown);
        EXPECT_TRUE(loaded.problems.isEmpty());
        const QString note = MqttSettingsFile::note(path(), loaded);
        if (!c.consequence) {
            EXPECT_TRUE(note.isEmpty()) << qPrintable(note);
            continue;
        }
        EXPECT_TRUE(note.startsWith(Name + QStringLiteral(": ") + c.unknown.join("; ")))
            << qPrintable(note);
        EXPECT_TRUE(note.contains(QLatin1String(c.consequence))) << qPrintable(note);
    }
}

TEST_F(MqttSettingsFileTest, SavedPrivateAndReadBackTheSame)
{
    MqttSettings s;
    s.host = QStringLiteral("broker.plant");
    s.port = 1884;
    s.topic = QStringLiteral("plant/line 3/ü/panel1");
    s.clientId = QStringLiteral("id-1");
    s.username = QStringLiteral("user");
    s.password = QStringLiteral("p,a;s=s\"w\\ord ü");
    s.tls = true;
    s.caFile = m_folder.file(QStringLiteral("ca.pem"));
    s.qos = 0;
    s.maxRate = 7;
    // An older file that anyone could read is made private too.
    write("[broker]\nhost=old\n");

    ASSERT_TRUE(MqttSettingsFile::save(path(), s).ok);
    struct stat mode
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(path()).constData(), &mode), 0);
    EXPECT_EQ(mode.st_mode & 0777, 0600u);
    const MqttSettingsFile::Loaded loaded = load();
    EXPECT_TRUE(loaded.problems.isEmpty()) << qPrintable(loaded.problems.join('\n'));
    EXPECT_TRUE(loaded.warning.isEmpty());
    expectSameSettings(loaded.settings, s);
}

// A file an earlier installation wrote in its code page: its texts as typed,
// the file as it was, and no copy of it (or of its password) left behind.
TEST_F(MqttSettingsFileTest, AnEarlierInstallationsFileReadsInItsCodePage)
{
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    const bool hadRuntime = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    const QByteArray before = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    const QByteArray cp1250 = "[broker]\r\n; Pe\346\r\nhost=broker.plant\r\n"
                              "topic=plant/\310a\350ak/panel1\r\nusername=\320ur\360\r\n"
                              "password=\"\212abac, \216abljak\"\r\n";
    write(cp1250, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const LegacyEncodingScope scope(QStringLiteral("windows-1250"));
    const MqttSettingsFile::Loaded loaded = load();
    if (hadRuntime)
        qputenv("XDG_RUNTIME_DIR", before);
    else
        qunsetenv("XDG_RUNTIME_DIR");

    EXPECT_TRUE(loaded.problems.isEmpty()) << qPrintable(loaded.problems.join('\n'));
    MqttSettings expected;
    expected.host = QStringLiteral("broker.plant");
    expected.topic = QStringLiteral("plant/Čačak/panel1");
    expected.username = QStringLiteral("Đurđ");
    expected.password = QStringLiteral("Šabac, Žabljak");
    expectSameSettings(loaded.settings, expected);
    EXPECT_EQ(m_folder.read(Name), cp1250);
    EXPECT_EQ(m_folder.entries(), QStringList{Name});
    EXPECT_TRUE(QDir(runtime.path()).isEmpty());
}

TEST_F(MqttSettingsFileTest, APasswordOthersCanReadIsWarnedOfWithoutShowingIt)
{
    struct Case
    {
        const char *name;
        QByteArray ini;
        QFileDevice::Permissions permissions;
        bool warned;
    };
    const auto owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const Case cases[] = {
        {"others read the password", "[broker]\nhost=b\npassword=Secr3t!\n",
         owner | QFileDevice::ReadOther, true},
        {"the group reads the password", "[broker]\nhost=b\npassword=Secr3t!\n",
         owner | QFileDevice::ReadGroup, true},
        {"a private file", "[broker]\nhost=b\npassword=Secr3t!\n", owner, false},
        {"no password to protect", "[broker]\nhost=b\n",
         owner | QFileDevice::ReadGroup | QFileDevice::ReadOther, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        write(c.ini, c.permissions);
        const QString warning = load().warning;
        EXPECT_EQ(!warning.isEmpty(), c.warned) << qPrintable(warning);
        EXPECT_FALSE(warning.contains(QStringLiteral("Secr3t!")));
        if (c.warned) {
            EXPECT_TRUE(warning.contains(QStringLiteral("chmod 600"))) << qPrintable(warning);
        }
    }
}

TEST(MqttSettings, TheDefaultTopicNamesTheMachineAsOneLevel)
{
    EXPECT_EQ(MqttSettings::defaultTopic(QStringLiteral("plc-7")),
              QStringLiteral("quenovars/plc-7/panel1"));
    EXPECT_EQ(MqttSettings::defaultTopic(QStringLiteral("a/b+c#d e")),
              QStringLiteral("quenovars/a_b_c_d_e/panel1"));
    EXPECT_EQ(MqttSettings::defaultTopic(QString()), QStringLiteral("quenovars/localhost/panel1"));
}

} // namespace
