// The MQTT settings dialog as the operator meets it from the main window:
// it shows the file's values (or the defaults) and the file's problems, Save
// writes exactly what is shown, privately, and publishing follows without a
// restart; a save that fails keeps the dialog open; Esc changes nothing.
#include "app/frmMqtt.h"
#include "app/frmMain.h"
#include "mqtt/MqttPublisher.h"
#include "mqtt/MqttSettingsFile.h"
#include "panel/ui/Panel1.h"
#include "support/LoggerWindow.h"
#include "support/QtPrinters.h"
#include "support/TestContext.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSysInfo>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// These tests open the MQTT dialog through the main window's menu action and set or read its child
// widgets by object name. They compare those widgets with what MqttSettingsFile::load reads back
// from the test folder. Program can write the settings file before the logger loads, so the main
// window starts with it in place. shown and fieldsOf flatten the dialog and a settings value into
// the same ten strings, so one equality covers every field. After each save or Esc the tests
// inspect the station's publisher to see whether publishing started, stopped or stayed the same.
const QString MqttFile = QStringLiteral("quenovarsMqtt.ini");

struct Program : TestContext
{
    // The file is written before logger.load(), so a publisher can already exist at start, as the
    // Esc test needs. An empty byte array writes nothing and leaves the defaults.
    explicit Program(const QByteArray &mqttFile = {})
    {
        if (!mqttFile.isEmpty())
            folder.write(MqttFile, mqttFile);
        logger.load();
    }

    // The dialog is opened the way an operator would open it. The returned reference dereferences
    // the main window's dialog pointer, which must be non-null once the action has run.
    frmMqtt &open()
    {
        main.menuAction(QStringLiteral("mnuPodesavanjaMqtt"))->trigger();
        return *main.mqttDialog();
    }
    // The lookup goes through the main window's current dialog. It gives null for an unknown name,
    // and callers use the pointer without checking it.
    template <typename T> T *control(const char *name)
    {
        return main.mqttDialog()->findChild<T *>(QLatin1String(name));
    }
    QString path() const { return folder.file(MqttFile); }
    // The file is read with the machine host name, the same name the default topic is derived from
    // in the first test.
    MqttSettingsFile::Loaded readBack() const
    {
        return MqttSettingsFile::load(path(), QSysInfo::machineHostName());
    }

    // logger must be declared before main, because main binds to logger.main and members are built
    // in declaration order.
    LoggerWindow logger{context};
    frmMain &main = logger.main;
};

// The dialog is gone (it goes once the events have run).
bool closed(Program &p)
{
    // qWaitFor keeps processing events until the pointer is null or 1000 ms have passed, and
    // returns false on timeout.
    return QTest::qWaitFor([&] { return p.main.mqttDialog() == nullptr; }, 1000);
}

// What the fields show, in one line per setting.
QStringList shown(Program &p)
{
    // The order must match fieldsOf item by item. QoS comes from the combo's item data, not its
    // visible text.
    return {p.control<QLineEdit>("txtHost")->text(),
            QString::number(p.control<QSpinBox>("txtPort")->value()),
            p.control<QLineEdit>("txtTopic")->text(),
            p.control<QLineEdit>("txtClientId")->text(),
            p.control<QLineEdit>("txtUsername")->text(),
            p.control<QLineEdit>("txtPassword")->text(),
            p.control<QCheckBox>("chkTls")->isChecked() ? QStringLiteral("tls")
                                                        : QStringLiteral("plain"),
            p.control<QLineEdit>("txtCaFile")->text(),
            p.control<QComboBox>("cboQos")->currentData().toString(),
            QString::number(p.control<QSpinBox>("txtMaxRate")->value())};
}

QStringList fieldsOf(const MqttSettings &s)
{
    // caFile goes through native separators because that is how the dialog shows it. On Windows
    // "a/ca.pem" compares as "a\ca.pem".
    return {s.host,
            QString::number(s.port),
            s.topic,
            s.clientId,
            s.username,
            s.password,
            s.tls ? QStringLiteral("tls") : QStringLiteral("plain"),
            QDir::toNativeSeparators(s.caFile),
            QString::number(s.qos),
            QString::number(s.maxRate)};
}

TEST(frmMqttTest, TheDialogShowsTheFilesValuesOrTheDefaultsAndNamesTheFilesProblems)
{
    const struct
    {
        const char *name;
        QByteArray file;
        // Texts the problems line must hold; none: it is hidden.
        QStringList problems;
    } cases[] = {
        {"no file", {}, {}},
        {"every value",
         "[broker]\nhost=broker.plant\nport=8883\ntopic=plant/line3/panel1\n"
         "client_id=line3\nusername=logger\npassword=\"s3cret, too\"\ntls=true\n"
         "ca_file=plant-ca.pem\nqos=0\nmax_rate=0\n",
         // Written readable by all, as an editor may leave it.
         {QStringLiteral("holds a password that other users of this computer can read")}},
        {"unusable values",
         "[broker]\nhost=broker.plant\nport=eighty\ntopic=plant/+/panel1\nqos=2\nhots=x\n",
         {QStringLiteral("port \"eighty\""), QStringLiteral("topic \"plant/+/panel1\""),
          QStringLiteral("qos \"2\""), QStringLiteral("unknown key \"hots\"")}},
    };
    // Each case builds a fresh Program, so no file, dialog or publisher carries over from the one
    // before.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Program p(c.file);
        frmMqtt &dialog = p.open();
        EXPECT_TRUE(dialog.isVisible());
        const MqttSettingsFile::Loaded loaded = p.readBack();
        // The dialog is checked against whatever the loader made of the file. The check therefore
        // holds even where unusable values were replaced.
        EXPECT_EQ(shown(p), fieldsOf(loaded.settings));
        // With no file, the expected settings are a default MqttSettings with only the topic
        // filled in.
        if (c.file.isEmpty()) {
            // The defaults: nothing published until a host is given.
            EXPECT_EQ(shown(p), fieldsOf([] {
                          MqttSettings s;
                          s.topic = MqttSettings::defaultTopic(QSysInfo::machineHostName());
                          return s;
                      }()));
        }
        QLabel *problems = p.control<QLabel>("lblProblems");
        // The label is visible exactly when problems are expected, and each expected text only has
        // to appear somewhere in it.
        EXPECT_EQ(problems->isVisible(), !c.problems.isEmpty());
        for (const QString &problem : c.problems)
            EXPECT_TRUE(problems->text().contains(problem)) << qPrintable(problems->text());
    }
}

TEST(frmMqttTest, SaveWritesWhatIsShownPrivatelyAndPublishingFollowsWithoutARestart)
{
    Program p;
    // There is no file, so nothing publishes before the save.
    ASSERT_EQ(p.main.station().mqttPublisher(), nullptr);
    frmMqtt &dialog = p.open();
    const QString password = QStringLiteral("Pa55, \"word\"");
    const QString ca = p.folder.file(QStringLiteral("ca.pem"));
    p.control<QLineEdit>("txtHost")->setText(QStringLiteral("127.0.0.1"));
    // The broker is loopback port 1, and only the publisher's settings are checked afterwards.
    p.control<QSpinBox>("txtPort")->setValue(1);
    p.control<QLineEdit>("txtTopic")->setText(QStringLiteral("plant/line3/panel1"));
    p.control<QLineEdit>("txtClientId")->setText(QStringLiteral("line3"));
    p.control<QLineEdit>("txtUsername")->setText(QStringLiteral("logger"));
    // The password is typed key by key, and its comma and quotes must survive writing and reading
    // back unchanged.
    QTest::keyClicks(p.control<QLineEdit>("txtPassword"), password);
    p.control<QCheckBox>("chkTls")->setChecked(true);
    p.control<QLineEdit>("txtCaFile")->setText(ca);
    // shown reads the item data, so typed records whatever QoS value index 0 holds.
    p.control<QComboBox>("cboQos")->setCurrentIndex(0);
    p.control<QSpinBox>("txtMaxRate")->setValue(7);
    // typed is the snapshot that both the saved file and the reopened dialog are compared with.
    const QStringList typed = shown(p);
    EXPECT_EQ(p.control<QLineEdit>("txtPassword")->echoMode(), QLineEdit::Password);

    // The password is on no label and no tooltip, in the dialog or the main window.
    auto showsPassword = [&](const QWidget &window) {
        for (const QWidget *w : window.findChildren<QWidget *>()) {
            // Only label text and tooltips are searched, since the password field itself rightly
            // holds the password.
            const auto *label = qobject_cast<const QLabel *>(w);
            if ((label && label->text().contains(password)) || w->toolTip().contains(password))
                return true;
        }
        return false;
    };
    EXPECT_FALSE(showsPassword(dialog));

    p.control<QPushButton>("cmdSave")->click();
    EXPECT_TRUE(closed(p));
    const MqttSettingsFile::Loaded loaded = p.readBack();
    EXPECT_TRUE(loaded.problems.isEmpty()) << qPrintable(loaded.problems.join(u'\n'));
    EXPECT_TRUE(loaded.warning.isEmpty()) << qPrintable(loaded.warning);
    EXPECT_EQ(fieldsOf(loaded.settings), typed);
    // Masking with the nine owner, group and other bits drops Qt's separate user flags. The result
    // must be exactly read and write for the owner, as with mode 0600.
    constexpr QFileDevice::Permissions Everyone =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
        QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
        QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_EQ(QFileInfo(p.path()).permissions() & Everyone,
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    // Publishing to the new broker at once.
    ASSERT_NE(p.main.station().mqttPublisher(), nullptr);
    EXPECT_EQ(p.main.station().mqttPublisher()->settings().brokerText(),
              QStringLiteral("127.0.0.1:1"));
    EXPECT_FALSE(showsPassword(p.main));
    EXPECT_FALSE(p.main.panel1().statusToolTip().contains(password));

    // Opened again, it shows what was saved; an empty host saved stops publishing.
    p.open();
    EXPECT_EQ(shown(p), typed);
    // Saving an empty host must remove the publisher and the MQTT part of the status tooltip. The
    // checks run straight after the click, without waiting for the dialog to close.
    p.control<QLineEdit>("txtHost")->clear();
    p.control<QPushButton>("cmdSave")->click();
    EXPECT_EQ(p.main.station().mqttPublisher(), nullptr);
    EXPECT_FALSE(p.main.panel1().statusToolTip().contains(QStringLiteral("MQTT:")))
        << qPrintable(p.main.panel1().statusToolTip());
}

TEST(frmMqttTest, ASaveThatFailsSaysWhyAndTheDialogStaysOpen)
{
    Program p;
    // A folder where the file should be: it cannot be written.
    ASSERT_TRUE(QDir(p.folder.path()).mkdir(MqttFile));
    p.open();
    p.control<QLineEdit>("txtHost")->setText(QStringLiteral("127.0.0.1"));
    p.control<QPushButton>("cmdSave")->click();
    ASSERT_NE(p.main.mqttDialog(), nullptr);
    EXPECT_TRUE(p.main.mqttDialog()->isVisible());
    // The failure message is shown in lblTest and must name the file.
    const QString said = p.control<QLabel>("lblTest")->text();
    EXPECT_TRUE(said.startsWith(QStringLiteral("Not saved: "))) << qPrintable(said);
    EXPECT_TRUE(said.contains(MqttFile)) << qPrintable(said);
    // A save that fails starts no publisher.
    EXPECT_EQ(p.main.station().mqttPublisher(), nullptr);
}

TEST(frmMqttTest, EscLeavesTheFileAndPublishingAsTheyWere)
{
    const QByteArray file = "[broker]\nhost=127.0.0.1\nport=1\n";
    Program p(file);
    // The pointer is kept so that Esc can be shown to leave the very same publisher object in
    // place, not a replacement.
    MqttPublisher *before = p.main.station().mqttPublisher();
    ASSERT_NE(before, nullptr);
    frmMqtt &dialog = p.open();
    p.control<QLineEdit>("txtHost")->setText(QStringLiteral("elsewhere"));
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_TRUE(closed(p));
    // The file is compared byte for byte, so even a rewrite with the same values would fail.
    EXPECT_EQ(p.folder.read(MqttFile), file);
    EXPECT_EQ(p.main.station().mqttPublisher(), before);
    EXPECT_EQ(p.main.station().mqttPublisher()->settings().host, QStringLiteral("127.0.0.1"));
}

} // namespace

namespace {

// Every field is reached with Alt and a key of its own.
TEST(frmMqttTest, EveryFieldHasAKeyOfItsOwn)
{
    // The dialog is built on its own, with no main window, since only its widgets are inspected.
    frmMqtt dialog;
    QStringList keys;
    // keyOf records the lowercased character after the first '&'. It returns true whenever there
    // is an '&', so "&Host" adds "h".
    auto keyOf = [&](const QString &text) {
        const qsizetype amp = text.indexOf(QLatin1Char('&'));
        if (amp >= 0 && amp + 1 < text.size())
            keys << text.mid(amp + 1, 1).toLower();
        return amp >= 0;
    };
    for (const QLabel *label : dialog.findChildren<QLabel *>()) {
        if (keyOf(label->text())) {
            // A label with a mnemonic needs a buddy, or Alt and its key would have no field to
            // focus.
            EXPECT_NE(label->buddy(), nullptr) << qPrintable(label->text());
        }
    }
    for (const QAbstractButton *button : dialog.findChildren<QAbstractButton *>())
        keyOf(button->text());
    // Host to max rate, TLS, and the test and save buttons.
    EXPECT_EQ(keys.size(), 12) << qPrintable(keys.join(u' '));
    // A set built from the list shrinks if any key repeats; two "h" entries would give 11 against
    // 12.
    EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()).size(), keys.size())
        << qPrintable(keys.join(u' '));
}

} // namespace
