#include "panel/ui/PanelEditor.h"
#include "PanelSettingsPrinter.h"
#include "support/FakeBytePort.h"
#include "support/FixedSerialDevices.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The editor on its own, with no link behind it: it shows the settings it is
// given, hands back what was typed, and asks only the function it was given
// whether a port is the logger's.
class PanelEditorTest : public ::testing::Test
{
protected:
    PanelEditorTest()
    {
        m_editor.setDeviceSource(std::make_unique<FixedSerialDevices>());
        m_editor.setSettings(m_inUse);
    }

    template <typename W> W *child(const char *name)
    {
        W *w = m_editor.findChild<W *>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QLineEdit *field(const char *name) { return child<QLineEdit>(name); }
    QString answer() { return child<QLabel>("lblTest")->text(); }

    const PanelSettings m_inUse{QStringLiteral("3"), QStringLiteral("19200"), QStringLiteral("A"),
                                QStringLiteral("Boiler")};
    QTemporaryDir m_programFolder;
    QList<FakeBytePort *> m_made;
    QStringList m_asked; // what the editor asked of portInUse
    QWidget m_window;
    PanelEditor m_editor{m_programFolder.path(),
                         [this] {
                             auto port = std::make_unique<FakeBytePort>();
                             m_made << port.get();
                             return port;
                         },
                         [this](const QString &com) {
                             m_asked << com;
                             return com == QLatin1String("3") ? QStringLiteral("In use.")
                                                              : QString();
                         },
                         &m_window};
};

TEST_F(PanelEditorTest, HandsBackWhatWasTypedAndCancelPutsBackWhatItWasGiven)
{
    EXPECT_EQ(m_editor.edited(), m_inUse);
    m_window.show();
    m_window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m_window));
    m_editor.open();
    ASSERT_TRUE(m_editor.isVisible());
    EXPECT_EQ(QApplication::focusWidget(), field("txtCom"));

    // Each way of saving hands over the fields, each to its own setting; the
    // editor stays open until whoever took them puts it away.
    struct Way
    {
        const char *name;
        std::function<void()> press;
    };
    const Way ways[] = {
        {"Save-Close", [&] { child<QPushButton>("C_SetExit")->click(); }},
        {"Enter in a field", [&] { QTest::keyClick(field("txtBaud"), Qt::Key_Return); }},
    };
    for (const Way &way : ways) {
        SCOPED_TRACE(way.name);
        field("txtCom")->setText(QStringLiteral("7"));
        field("txtBaud")->setText(QStringLiteral("9600"));
        field("txtID")->setText(QStringLiteral("B"));
        field("txtNaziv")->setText(QStringLiteral("Kotao"));
        QSignalSpy handed(&m_editor, &PanelEditor::saveCloseWanted);
        way.press();
        ASSERT_EQ(handed.size(), 1);
        const PanelSettings expected{QStringLiteral("7"), QStringLiteral("9600"),
                                     QStringLiteral("B"), QStringLiteral("Kotao")};
        EXPECT_EQ(handed.first().first().value<PanelSettings>(), expected);
        EXPECT_TRUE(m_editor.isVisible());
    }

    // Esc: the fields show the settings given, and the editor goes.
    QTest::keyClick(field("txtNaziv"), Qt::Key_Escape);
    EXPECT_FALSE(m_editor.isVisible());
    EXPECT_EQ(m_editor.edited(), m_inUse);
    EXPECT_EQ(field("txtNaziv")->text(), QStringLiteral("Boiler"));
}

TEST_F(PanelEditorTest, TestAsksTheGivenFunctionBeforeOpeningAPortOfItsOwn)
{
    m_editor.open();
    // The logger's port: what the function says, and no port opened.
    child<QPushButton>("cmdTest")->click();
    EXPECT_EQ(m_asked, QStringList{QStringLiteral("3")});
    EXPECT_EQ(answer(), QStringLiteral("In use."));
    EXPECT_TRUE(m_made.isEmpty());

    field("txtCom")->setText(QStringLiteral("5"));
    m_editor.testPort();
    ASSERT_EQ(m_made.size(), 1);
    EXPECT_EQ(m_made.first()->opens().first(),
              qMakePair(QStringLiteral("5"), QStringLiteral("19200")));
    EXPECT_EQ(m_made.first()->takeWritten(), QByteArray("AV01\r"));
    m_made.first()->feed("AV01=7.25\r");
    EXPECT_TRUE(answer().startsWith(QStringLiteral("AV01=7.25"))) << qPrintable(answer());

    // A note in its place, cleared when the editor opens again.
    m_editor.setNote(QStringLiteral("Choose its port."));
    EXPECT_EQ(answer(), QStringLiteral("Choose its port."));
    m_editor.open();
    EXPECT_EQ(answer(), QString());
}

} // namespace
