#include "panel/ui/Panel1.h"
#include "PanelSettingsPrinter.h"
#include "PanelStatusPrinter.h"
#include "core/StatusLine.h"
#include "panel/PanelLink.h"
#include "panel/SystemSerialDevices.h"
#include "support/FakeBytePort.h"
#include "support/FixedSerialDevices.h"
#include "support/QtPrinters.h"
#include "support/TestContext.h"
#include "ui/Colours.h"
#include "ui/ElidingLabel.h"
#include "ui/FittingLabel.h"
#include "ui/Twips.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <utility>

namespace {

// The state of publishing, as the broker's part would report it.
const StatusKey Broker{QStringLiteral("broker")};

class PanelWindowTest : public ::testing::Test
{
protected:
    // The panel's parts of the status line in the order the program reads
    // them.
    PanelWindowTest()
    {
        m_statusLine.setOrder({PanelLink::PortDetail, StatusLine::Exchange,
                               PanelLink::UnrequestedDetail, PanelLink::SetAsideDetail,
                               PanelLink::SettingsFileDetail, PanelLink::LogProblem,
                               PanelLink::SettingsProblem, Broker});
    }

    Panel1 &start()
    {
        makePanel();
        m_link->load();
        return *m_panel;
    }

    // The logger's link, and the window that shows it.
    void makePanel()
    {
        m_panel.reset();
        m_link = std::make_unique<PanelLink>(m_test.context, m_statusLine, m_makePort);
        m_panel = std::make_unique<Panel1>(m_test.context, m_statusLine, *m_link, m_makePort);
    }

    template <typename W> W *child(const char *name)
    {
        W *w = m_panel->findChild<W *>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QString text(const char *name) { return child<QLabel>(name)->text(); }
    QString box(const char *name) { return child<QLineEdit>(name)->text(); }
    const PanelStatus &status() { return m_statusLine.status(); }

    TestContext m_test{QDateTime(QDate(2024, 12, 3), QTime(9, 7))};
    // The program's status line: the window shows it and its link reports
    // there; it outlives the window.
    StatusLine m_statusLine;
    FakeBytePort *m_port = nullptr;
    // Every port made, the logger's first; m_port is the last.
    QList<FakeBytePort *> m_made;
    PortFactory m_makePort = [this] {
        auto port = std::make_unique<FakeBytePort>();
        m_port = port.get();
        m_made << m_port;
        return port;
    };
    std::unique_ptr<PanelLink> m_link;
    std::unique_ptr<Panel1> m_panel;
};

TEST_F(PanelWindowTest, NoSettingsFileGivesTheDefaultsAndWritesNothing)
{
    Panel1 &panel = start();
    EXPECT_EQ(box("txtCom"), QStringLiteral("1"));
    EXPECT_EQ(box("txtBaud"), QStringLiteral("9600"));
    EXPECT_EQ(box("txtID"), QString());
    EXPECT_EQ(box("txtNaziv"), QStringLiteral("Panel1 label:"));
    EXPECT_EQ(text("lblNaziv"), QStringLiteral("Panel1 label:"));
    for (const char *name : {"lblTemp1", "lblTemp2", "lblTemp3", "lblTemp4"})
        EXPECT_EQ(text(name), QStringLiteral("--")) << name;
    EXPECT_EQ(text("lblPoruka"), QStringLiteral("Status:"));
    EXPECT_EQ(status().background, (PanelStatus::Rgb{224, 224, 224}));
    EXPECT_FALSE(child<QGroupBox>("FrameSet")->isVisibleTo(&panel));

    // One half-second wait, then the port opens at 9600,n,8,1.
    EXPECT_EQ(m_test.waiter.waits(), 1);
    EXPECT_EQ(m_test.waiter.total(), std::chrono::milliseconds(500));
    ASSERT_EQ(m_port->opens().size(), 1);
    EXPECT_EQ(m_port->opens().first(), qMakePair(QStringLiteral("1"), QStringLiteral("9600")));
    EXPECT_TRUE(m_port->isOpen());
    EXPECT_EQ(m_panel->link().PanelIniPath(), m_test.folder.file("quenovarsPanel1.ini"));
    EXPECT_TRUE(m_test.folder.entries().isEmpty())
        << qPrintable(m_test.folder.entries().join(", "));
}

TEST_F(PanelWindowTest, SettingsThatCannotOpenThePort)
{
    struct Case
    {
        const char *name;
        QByteArray file;
        QString shownCom;
        QString reasonMentions;
    };
    const Case cases[] = {
        {"letters in Com", "\"abc\",\"9600\",\"\",\"Kotao\"\r\n", "abc", "abc"},
        {"Com beyond 16 bits", "\"40000\",\"9600\",\"\",\"Kotao\"\r\n", "40000", "40000"},
        {"Baud 0", "\"1\",\"0\",\"\",\"Kotao\"\r\n", "1", "BAUD"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_test.folder.write(QStringLiteral("quenovarsPanel1.ini"), c.file);
        start();
        EXPECT_EQ(box("txtCom"), c.shownCom);
        EXPECT_EQ(text("lblNaziv"), QStringLiteral("Kotao"));
        EXPECT_EQ(text("lblPoruka"), QStringLiteral("COM Port Error!"));
        EXPECT_EQ(status().background, (PanelStatus::Rgb{255, 128, 128}));
        EXPECT_TRUE(child<QLabel>("lblPoruka")->toolTip().contains(c.reasonMentions));
        EXPECT_TRUE(m_port->opens().isEmpty());

        // A request then fails in its turn, without a timeout later.
        m_link->SendRequest(1);
        EXPECT_EQ(text("lblPoruka"), QStringLiteral("COM Port Error!"));
        EXPECT_FALSE(m_panel->link().protocol().TimerCom().isActive());
    }
}

TEST_F(PanelWindowTest, ControlsSitWhereTheLayoutPutsThem)
{
    Panel1 &panel = start();
    EXPECT_EQ(panel.size(), Twips::size(14895, 2250, &panel));
    struct Control
    {
        const char *name;
        int left, top, width, height; // twips, relative to the control's parent
        const char *text;             // caption or text; nullptr when it has none
    };
    const Control controls[] = {
        {"LedIzlaz", 120, 120, 255, 255, nullptr},
        {"lblZaTimer", 480, 120, 2535, 255, "Status:"},
        {"lblPoruka", 3120, 120, 7815, 255, "Status:"},
        {"FrameV01", 480, 420, 2535, 1290, "V01:"},
        {"FrameV02", 3120, 420, 2535, 1290, "V02:"},
        {"FrameV03", 5760, 420, 2535, 1290, "V03:"},
        {"FrameV04", 8400, 420, 2535, 1290, "V04:"},
        {"lblTemp1", 210, 210, 2115, 645, "--"},
        {"lblTemp4", 210, 210, 2115, 645, "--"},
        {"lblNaziv1", 210, 945, 2115, 225, nullptr},
        {"lblNaziv4", 210, 945, 2115, 225, nullptr},
        {"lblNaziv", 480, 1800, 10455, 255, nullptr},
        {"FrameSet", 480, 480, 10440, 1575, "Set"},
        {"FrameCom", 240, 240, 1095, 615, "COM:"},
        {"txtCom", 375, 240, 600, 285, nullptr},
        {"FrameBaud", 1440, 240, 975, 615, "BAUD:"},
        {"txtBaud", 135, 240, 720, 285, nullptr},
        {"FrameID", 2520, 240, 975, 615, "ID:"},
        {"txtID", 135, 240, 720, 285, nullptr},
        {"FrameNaziv", 3600, 240, 3855, 615, "User label for panel:"},
        {"txtNaziv", 120, 240, 3615, 285, nullptr},
        {"C_SetExit", 8520, 840, 1680, 480, "Save-Close"},
        {"cboPorts", 240, 930, 4935, 345, nullptr},
        {"cmdTest", 5280, 840, 1320, 480, "Test"},
        {"lblTest", 7560, 225, 2760, 630, nullptr},
    };
    for (const Control &c : controls) {
        SCOPED_TRACE(c.name);
        QWidget *w = child<QWidget>(c.name);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->geometry(), Twips::rect(c.left, c.top, c.width, c.height, w));
        if (!c.text)
            continue;
        QString shown;
        if (auto *l = qobject_cast<QLabel *>(w))
            shown = l->text();
        else if (auto *g = qobject_cast<QGroupBox *>(w))
            shown = g->title();
        else if (auto *b = qobject_cast<QPushButton *>(w))
            shown = b->text();
        EXPECT_EQ(shown, QLatin1String(c.text));
    }
    // The value labels' colours, in order: red, cyan, yellow, green.
    const char *const colours[] = {"rgb(255,0,0)", "rgb(0,255,255)", "rgb(255,255,0)",
                                   "rgb(0,255,0)"};
    for (int k = 1; k <= 4; ++k) {
        const QString sheet = child<QLabel>(qPrintable(QStringLiteral("lblTemp%1").arg(k)))
                                  ->styleSheet()
                                  .remove(QLatin1Char(' '));
        EXPECT_TRUE(sheet.contains(QStringLiteral("color:") + QLatin1String(colours[k - 1])))
            << qPrintable(sheet);
    }
}

TEST_F(PanelWindowTest, BrokenSettingsFileFallsBackToAllDefaults)
{
    // Three fields, then the end: nothing read before the failure is kept.
    m_test.folder.write(QStringLiteral("quenovarsPanel1.ini"), "\"5\",\"19200\",\"A\"\r\n");
    start();
    EXPECT_EQ(m_panel->link().settings(), PanelSettings());
    EXPECT_EQ(box("txtCom"), QStringLiteral("1"));
}

TEST_F(PanelWindowTest, SaveCloseWritesClosesAndReopens)
{
    Panel1 &panel = start();
    panel.showEditor();
    EXPECT_TRUE(child<QGroupBox>("FrameSet")->isVisibleTo(&panel));
    child<QLineEdit>("txtCom")->setText(QStringLiteral("7"));
    child<QLineEdit>("txtBaud")->setText(QStringLiteral("19200"));
    child<QLineEdit>("txtID")->setText(QStringLiteral("A"));
    child<QLineEdit>("txtNaziv")->setText(QStringLiteral("Kotao \"1\""));

    // The new port opens only after the wait, with the old one closed.
    bool openDuringWait = true;
    m_test.waiter.setDuring([&] { openDuringWait = m_port->isOpen(); });
    child<QPushButton>("C_SetExit")->click();

    EXPECT_EQ(m_test.folder.read("quenovarsPanel1.ini"),
              QByteArray("\"7\",\"19200\",\"A\",\"Kotao '1'\"\r\n"));
    EXPECT_FALSE(child<QGroupBox>("FrameSet")->isVisibleTo(&panel));
    EXPECT_FALSE(openDuringWait);
    EXPECT_EQ(m_port->closes(), 1);
    ASSERT_EQ(m_port->opens().size(), 2);
    EXPECT_EQ(m_port->opens().last(), qMakePair(QStringLiteral("7"), QStringLiteral("19200")));
    EXPECT_TRUE(m_port->isOpen());
    // Shown as read back from the file.
    EXPECT_EQ(box("txtNaziv"), QStringLiteral("Kotao '1'"));
    EXPECT_EQ(text("lblNaziv"), QStringLiteral("Kotao '1'"));

    // Requests now carry the address.
    m_port->takeWritten();
    panel.link().SendRequest(2);
    EXPECT_EQ(m_port->takeWritten(), QByteArray("AV02\r"));
}

TEST_F(PanelWindowTest, SaveCloseThatCannotWriteKeepsTheEditedValues)
{
    Panel1 &panel = start();
    // A folder where the file should be: no one can write it.
    ASSERT_TRUE(QDir(m_test.folder.path()).mkdir(QStringLiteral("quenovarsPanel1.ini")));
    panel.showEditor();
    child<QLineEdit>("txtCom")->setText(QStringLiteral("4"));
    child<QLineEdit>("txtNaziv")->setText(QStringLiteral("Edited"));
    panel.C_SetExit_Click();

    EXPECT_TRUE(text("lblPoruka").contains(QStringLiteral("Panel settings not saved!")))
        << qPrintable(text("lblPoruka"));
    EXPECT_EQ(m_statusLine.shownStatus().background, (PanelStatus::Rgb{255, 128, 128}));
    EXPECT_EQ(box("txtCom"), QStringLiteral("4"));
    EXPECT_EQ(text("lblNaziv"), QStringLiteral("Edited"));
    EXPECT_EQ(m_port->opens().last().first, QStringLiteral("4"));
    EXPECT_FALSE(child<QGroupBox>("FrameSet")->isVisibleTo(&panel));

    // The next exchange does not hide it; a save that works does.
    panel.link().SendRequest(1);
    EXPECT_TRUE(text("lblPoruka").startsWith(QStringLiteral("Comm...")));
    EXPECT_TRUE(text("lblPoruka").contains(QStringLiteral("Panel settings not saved!")));
    ASSERT_TRUE(QDir(m_test.folder.path()).rmdir(QStringLiteral("quenovarsPanel1.ini")));
    panel.showEditor();
    panel.C_SetExit_Click();
    EXPECT_FALSE(text("lblPoruka").contains(QStringLiteral("not saved")))
        << qPrintable(text("lblPoruka"));
}

TEST_F(PanelWindowTest, PortThatRefusesShowsTheSystemsReason)
{
    makePanel();
    m_port->refuseWith(QStringLiteral("Permission denied on COM1 -> /dev/ttyUSB0"));
    m_link->load();
    EXPECT_EQ(text("lblPoruka"), QStringLiteral("COM Port Error!"));
    // The port, the reason and since when.
    EXPECT_EQ(child<QLabel>("lblPoruka")->toolTip(),
              QStringLiteral("COM1: not open\nPermission denied on COM1 -> /dev/ttyUSB0\n"
                             "Failing since 09:07."));
    // The reason is also on screen beside the status line, without a hover,
    // its arrow never broken over two lines.
    EXPECT_EQ(m_panel->reasonText(),
              QStringLiteral("Permission denied on COM1 -> /dev/ttyUSB0\nFailing since 09:07."));
    EXPECT_TRUE(text("lblReason").contains(QStringLiteral("COM1 -\u2060> /dev/ttyUSB0")))
        << qPrintable(text("lblReason"));

    // Once the port opens, the old reason is gone and the device in use is
    // named.
    m_port->refuseWith({});
    m_panel->showEditor();
    m_panel->C_SetExit_Click();
    EXPECT_TRUE(m_port->isOpen());
    EXPECT_EQ(child<QLabel>("lblPoruka")->toolTip(), QStringLiteral("COM1 = /dev/ttyUSB0"));
    // At once, not at the next request.
    EXPECT_EQ(text("lblPoruka"), PanelStatus().text);
    EXPECT_EQ(status().background, PanelStatus::Loaded);
    EXPECT_EQ(m_panel->reasonText(), QString());
}

// A value too long for its box at the digits' size (the largest singles) is
// drawn smaller and whole, never cut at both ends; a usual one keeps its size.
TEST_F(PanelWindowTest, AValueTooLongForItsBoxIsShownWhole)
{
    start();
    m_port->feed("V01=-3.40282346E+38\r\nV02=21.5\r\n");
    // What a box shows, within its frame: how many characters (runs of
    // columns with ink, blank columns between them) and how wide they are.
    struct Shown
    {
        int characters = 0;
        int width = 0;
    };
    auto shown = [this](const char *name) {
        QLabel *box = child<QLabel>(name);
        const QImage image = box->grab().toImage();
        const QRect inside = box->contentsRect();
        Shown s;
        int first = -1, last = -1;
        bool inRun = false;
        for (int x = inside.left(); x <= inside.right(); ++x) {
            bool ink = false;
            for (int y = inside.top(); y <= inside.bottom() && !ink; ++y)
                ink = QColor(image.pixel(x, y)).value() > 140; // not the glyphs' soft edges
            if (ink && !inRun)
                ++s.characters;
            inRun = ink;
            if (ink) {
                first = first < 0 ? x : first;
                last = x;
            }
        }
        s.width = first < 0 ? 0 : last - first + 1;
        return s;
    };
    EXPECT_EQ(text("lblTemp1"), QStringLiteral("-3.4028235E+38"));
    const Shown large = shown("lblTemp1");
    EXPECT_EQ(large.characters, 14) << "the value is cut";
    const Shown usual = shown("lblTemp2");
    EXPECT_EQ(usual.characters, 4);
    // "21.5" at the digits' size: a third of the box or more.
    EXPECT_GE(usual.width * 3, child<QLabel>("lblTemp2")->contentsRect().width()) << usual.width;
}

TEST_F(PanelWindowTest, RepliesFillTheLabelsAndV04WritesTheLog)
{
    Panel1 &panel = start();
    QSignalSpy logged(&panel.link(), &PanelLink::logWritten);
    m_port->feed("V01=21.5\r\nV02=-1.5\r\nV03=20\r\n");
    EXPECT_EQ(text("lblTemp1"), QStringLiteral("21.5"));
    EXPECT_EQ(text("lblTemp2"), QStringLiteral("-1.5"));
    EXPECT_EQ(text("lblTemp3"), QStringLiteral("20"));
    EXPECT_EQ(logged.count(), 0);

    panel.link().SendRequest(4);
    m_port->feed("V04=4\r\n");
    EXPECT_EQ(text("lblTemp4"), QStringLiteral("4"));
    ASSERT_EQ(logged.count(), 1);
    const QString day = logged.at(0).at(1).toString();
    EXPECT_TRUE(day.endsWith(QStringLiteral("241203.txt"))) << qPrintable(day);
    EXPECT_EQ(text("lblPoruka"), QStringLiteral("Waiting for comm..."));
    QFile file(day);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("21.5,-1.5,20,4"));
}

// A power cut left the day file's last record cut; the next reading sets it
// aside, and only the tooltip says so: the status line itself is as usual.
TEST_F(PanelWindowTest, ATornRecordSetAsideIsOnTheTooltip)
{
    QDir().mkpath(m_test.folder.file(QStringLiteral("quenovarsLog")));
    m_test.folder.write(QStringLiteral("quenovarsLog/241203.txt"),
                        "\"09:05\",1,2,3,4\r\n\"09:06\",1.5,2.5,3.5,12");
    Panel1 &panel = start();
    panel.link().SendRequest(4);
    m_port->feed("V04=4\r\n");
    EXPECT_EQ(text("lblPoruka"), QStringLiteral("Waiting for comm..."));
    const QString tip = child<QLabel>("lblPoruka")->toolTip();
    EXPECT_TRUE(tip.contains(QStringLiteral("set aside")) &&
                tip.contains(QStringLiteral("241203.txt.torn")))
        << qPrintable(tip);
    EXPECT_EQ(m_test.folder.read(QStringLiteral("quenovarsLog/241203.txt.torn")),
              "\"09:06\",1.5,2.5,3.5,12\r\n");
}

TEST_F(PanelWindowTest, LogThatCannotBeWrittenStaysOnTheStatusLineUntilAWriteSucceeds)
{
    // A file where the log folder should be.
    m_test.folder.write(QStringLiteral("quenovarsLog"), "not a folder");
    Panel1 &panel = start();
    QSignalSpy logged(&panel.link(), &PanelLink::logWritten);
    panel.link().SendRequest(4);
    m_port->feed("V04=4\r");
    EXPECT_EQ(logged.count(), 1);
    EXPECT_TRUE(text("lblPoruka").contains(QStringLiteral("Log not written! ")))
        << qPrintable(text("lblPoruka"));

    // The next exchange does not hide it.
    panel.link().SendRequest(1);
    EXPECT_TRUE(text("lblPoruka").startsWith(QStringLiteral("Comm...")));
    EXPECT_TRUE(text("lblPoruka").contains(QStringLiteral("Log not written! ")))
        << qPrintable(text("lblPoruka"));
    EXPECT_EQ(m_statusLine.shownStatus().background, (PanelStatus::Rgb{255, 128, 128}));

    // Once the folder can be made, the next reading (and the kept one) goes
    // out and the status is the usual one again.
    ASSERT_TRUE(QFile::remove(m_test.folder.file("quenovarsLog")));
    panel.link().SendRequest(4);
    m_port->feed("V04=5\r");
    EXPECT_EQ(text("lblPoruka"), QStringLiteral("Waiting for comm..."));
    EXPECT_EQ(m_statusLine.shownStatus().background, PanelStatus::Receiving);
    QFile file(logged.last().at(1).toString());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray records = file.readAll();
    EXPECT_TRUE(records.contains(",0,0,0,4\r\n") && records.contains(",0,0,0,5\r\n"))
        << records.constData();
}

// Counts the times a widget is styled again: a new style sheet or palette.
class RestyleCounter : public QObject
{
public:
    explicit RestyleCounter(QWidget *widget) { widget->installEventFilter(this); }
    // The count since the last call.
    int take() { return std::exchange(m_count, 0); }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::StyleChange:
        case QEvent::PaletteChange:
        case QEvent::Polish:
        case QEvent::PolishRequest:
            ++m_count;
            break;
        default:
            break;
        }
        return false;
    }

private:
    int m_count = 0;
};

// Every exchange changes the status text; the label is styled again only when
// the colour changes, and the colour drawn is the status's own.
TEST_F(PanelWindowTest, StatusTextsOfOneColourDoNotRestyleTheStatusLine)
{
    Panel1 &panel = start();
    panel.show();
    auto *label = child<ElidingLabel>("lblPoruka");
    ASSERT_NE(label, nullptr);
    auto drawn = [&] { return label->grab().toImage().pixelColor(1, 1); };
    EXPECT_EQ(drawn(), Colours::of(PanelStatus::Loaded));
    RestyleCounter restyles(label);

    panel.link().SendRequest(1);
    m_port->feed("V01=21.5\r");
    EXPECT_GT(restyles.take(), 0) << "from the loaded grey to green";
    EXPECT_EQ(drawn(), Colours::of(PanelStatus::Receiving));

    for (const char *reply : {"V02=20\r", "V03=19\r", "V04=18\r"}) {
        panel.link().SendRequest(reply[2] - '0');
        EXPECT_EQ(text("lblPoruka"), QStringLiteral("Comm..."));
        m_port->feed(reply);
        EXPECT_EQ(text("lblPoruka"), QStringLiteral("Waiting for comm..."));
    }
    EXPECT_EQ(restyles.take(), 0);
    EXPECT_EQ(drawn(), Colours::of(PanelStatus::Receiving));

    // A panel that stops answering shows its own colour.
    panel.link().SendRequest(1);
    panel.link().protocol().onTimerCom();
    EXPECT_EQ(text("lblPoruka"), QStringLiteral("CommError: No response!!!"));
    EXPECT_TRUE(panel.reasonText().contains(QStringLiteral("check the cable, the baud rate")))
        << qPrintable(panel.reasonText());
    EXPECT_GT(restyles.take(), 0);
    EXPECT_EQ(drawn(), Colours::of(PanelStatus::NoResponse));
}

} // namespace

namespace {

// An adapter that drops out, or a port that could not be opened at start,
// is opened again by the first request of the next cycle: once a cycle,
// without the start-up wait, and the exchange goes on by itself.
TEST_F(PanelWindowTest, PortIsOpenedAgainAtTheStartOfEachCycleUntilItWorks)
{
    makePanel();
    m_port->refuseWith(QStringLiteral("No such device: /dev/ttyUSB0"));
    m_link->load();
    EXPECT_EQ(text("lblPoruka"), QStringLiteral("COM Port Error!"));
    const int waits = m_test.waiter.waits();

    // Still missing: one try per cycle, none on the other requests.
    for (int n = 1; n <= 4; ++n)
        m_link->SendRequest(n);
    EXPECT_EQ(m_port->opens().size(), 2);
    EXPECT_EQ(text("lblPoruka"), QStringLiteral("COM Port Error!"));
    EXPECT_TRUE(child<QLabel>("lblPoruka")
                    ->toolTip()
                    .contains(QStringLiteral("No such device: /dev/ttyUSB0\nFailing since 09:07.")))
        << qPrintable(child<QLabel>("lblPoruka")->toolTip());

    // Plugged in: the next cycle opens it and asks at once.
    m_port->refuseWith({});
    m_test.clock.advanceSeconds(300);
    m_link->SendRequest(1);
    EXPECT_EQ(m_port->opens().size(), 3);
    EXPECT_EQ(m_port->takeWritten(), QByteArray("V01\r"));
    EXPECT_EQ(text("lblPoruka"), QStringLiteral("Comm..."));
    EXPECT_EQ(child<QLabel>("lblPoruka")->toolTip(), QStringLiteral("COM1 = /dev/ttyUSB0"));
    EXPECT_EQ(m_test.waiter.waits(), waits) << "no wait on a tick";

    // Pulled out mid-cycle: the error names the time it began; the next
    // cycle's first request brings it back.
    m_port->feed("V01=21.5\r");
    m_test.clock.advanceSeconds(2);
    m_port->lose(QStringLiteral("/dev/ttyUSB0 is gone: the adapter was unplugged or reset."));
    EXPECT_EQ(text("lblPoruka"), QStringLiteral("COM Port Error!"));
    EXPECT_TRUE(child<QLabel>("lblPoruka")
                    ->toolTip()
                    .contains(QStringLiteral("unplugged or reset.\nFailing since 09:12.")))
        << qPrintable(child<QLabel>("lblPoruka")->toolTip());
    m_link->SendRequest(2);
    EXPECT_EQ(m_port->opens().size(), 3);
    m_link->SendRequest(1);
    EXPECT_EQ(m_port->opens().size(), 4);
    EXPECT_TRUE(m_port->isOpen());
}

// Whatever reports to the status line, the window shows it as one: the port
// first, then the latest outcome's reason, replies nobody asked for, and the
// broker's state last.
TEST_F(PanelWindowTest, TheWindowShowsWhatEveryPartReportsPortFirstBrokerLast)
{
    start();
    StatusReports &reports = m_statusLine;
    reports.setDetail(Broker, QStringLiteral("MQTT: connected"));
    m_port->feed("V02=1.5\r");
    reports.reportOutcome(QStringLiteral("Print failed: Office could not be started"), false,
                          QStringLiteral("no paper"));

    EXPECT_EQ(text("lblPoruka"), QStringLiteral("Print failed: Office could not be started"));
    EXPECT_EQ(child<QLabel>("lblPoruka")->toolTip(),
              QStringLiteral("COM1 = /dev/ttyUSB0\nno paper\n"
                             "Unrequested replies: 1 (shown, not logged)\nMQTT: connected"));

    // The broker's line goes when publishing has nothing to say.
    reports.setDetail(Broker, {});
    EXPECT_FALSE(child<QLabel>("lblPoruka")->toolTip().contains(QStringLiteral("MQTT")));
}

// A port that stays missing says since when at every cycle's try: the time
// alone on the day it began, with the date once the day has changed.
TEST_F(PanelWindowTest, PortFailingPastMidnightNamesTheDayItBegan)
{
    makePanel();
    m_port->refuseWith(QStringLiteral("No such device: /dev/ttyUSB0"));
    m_link->load();
    const QString reason = QStringLiteral("No such device: /dev/ttyUSB0\nFailing since ");
    auto cycle = [this] {
        for (int n = 1; n <= 4; ++n)
            m_link->SendRequest(n);
        return child<QLabel>("lblPoruka")->toolTip();
    };

    m_test.clock.set(QDateTime(QDate(2024, 12, 3), QTime(23, 59, 59)));
    EXPECT_EQ(cycle(), QStringLiteral("COM1: not open\n") + reason + QStringLiteral("09:07."));
    m_test.clock.set(QDateTime(QDate(2024, 12, 4), QTime(0, 0)));
    EXPECT_EQ(cycle(),
              QStringLiteral("COM1: not open\n") + reason + QStringLiteral("03.12.2024 09:07."));
    EXPECT_EQ(text("lblPoruka"), QStringLiteral("COM Port Error!"));

    // Back, and gone again the same day: a new time, without the date.
    m_port->refuseWith({});
    m_link->SendRequest(1);
    ASSERT_TRUE(m_port->isOpen());
    m_test.clock.advanceSeconds(600);
    m_port->lose(QStringLiteral("/dev/ttyUSB0 is gone."));
    EXPECT_TRUE(child<QLabel>("lblPoruka")
                    ->toolTip()
                    .endsWith(QStringLiteral("/dev/ttyUSB0 is gone.\nFailing since 00:10.")))
        << qPrintable(child<QLabel>("lblPoruka")->toolTip());
}

// A COMn link made or re-pointed after start-up (an adapter that enumerates
// late, an operator choosing another device) is used from the next cycle,
// whether or not the device opened still answers; the same device is never
// opened again.
TEST_F(PanelWindowTest, ANewDeviceBehindThePortNameIsFollowedFromTheNextCycle)
{
    makePanel();
    m_port->setDevice(QStringLiteral("/dev/ttyS0"));
    m_link->load();
    ASSERT_TRUE(m_port->isOpen());

    // The link appears while the old device answers.
    m_link->SendRequest(1);
    m_port->feed("V01=1\r");
    m_port->setDevice(QStringLiteral("/opt/q/COM1 -> /dev/ttyUSB0"));
    m_link->SendRequest(2);
    EXPECT_EQ(m_port->opens().size(), 1) << "not in the middle of a cycle";

    // The next cycle opens what the name leads to.
    m_link->SendRequest(1);
    EXPECT_EQ(m_port->opens().size(), 2);
    EXPECT_EQ(m_port->device(), QStringLiteral("/opt/q/COM1 -> /dev/ttyUSB0"));
    EXPECT_EQ(child<QLabel>("lblPoruka")->toolTip(),
              QStringLiteral("COM1 = /opt/q/COM1 -> /dev/ttyUSB0\n"
                             "COM1 was /dev/ttyS0 until 09:07."));
    m_port->feed("V01=1\r");
    m_link->SendRequest(1);
    EXPECT_EQ(m_port->opens().size(), 2) << "same device: no reopen";
}

// The adapter is pulled out and the port's number now finds another device:
// a built-in port it merely falls back to is never taken in its place (no
// panel is there, and "no response" would send the operator to the cable),
// the status says unplugged at every cycle until the adapter is back; a link
// the operator makes is followed, and the tooltip says what it was before.
TEST_F(PanelWindowTest, AnUnpluggedAdapterIsNotReplacedByTheDeviceItsNumberFallsBackTo)
{
    struct Case
    {
        const char *name;
        QString leadsTo; // what COM1 finds once the adapter is out
        bool fallsBack;
        bool taken;
        const char *says;
    };
    const Case cases[] = {
        {"a built-in port", QStringLiteral("/dev/ttyS0"), true, false,
         "The adapter behind COM1 is unplugged: /dev/ttyUSB0 is gone. COM1 would now mean "
         "/dev/ttyS0, which is not used in its place"},
        {"nothing at all", QString(), false, false,
         "The adapter behind COM1 is unplugged: /dev/ttyUSB0 is gone.\nNo such device for COM 1"},
        {"the operator's new link", QStringLiteral("/opt/q/COM1 -> /dev/ttyUSB3"), false, true,
         "COM1 = /opt/q/COM1 -> /dev/ttyUSB3\nCOM1 was /dev/ttyUSB0 until 09:07."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        start();
        m_link->SendRequest(1);
        m_port->feed("V01=21.5\r");
        m_port->lose(QStringLiteral("/dev/ttyUSB0 is gone: the adapter was unplugged or reset."));
        m_port->setGone(true);
        m_port->setDevice(c.leadsTo, c.fallsBack);
        if (c.leadsTo.isEmpty())
            m_port->refuseWith(QStringLiteral("No such device for COM 1: none of ... exists."));
        m_port->takeWritten();

        for (int cycle = 0; cycle < 2; ++cycle) {
            for (int n = 1; n <= 4; ++n)
                m_link->SendRequest(n);
            const QString tip = child<QLabel>("lblPoruka")->toolTip();
            EXPECT_TRUE(tip.contains(QLatin1String(c.says))) << qPrintable(tip);
            if (c.taken) {
                EXPECT_EQ(m_port->device(), c.leadsTo);
                EXPECT_EQ(m_port->takeWritten(), QByteArray("V01\rV02\rV03\rV04\r"));
                continue;
            }
            EXPECT_EQ(text("lblPoruka"), QStringLiteral("COM Port Error!"));
            EXPECT_FALSE(m_port->isOpen());
            EXPECT_EQ(m_port->device(), QStringLiteral("/dev/ttyUSB0"));
            EXPECT_TRUE(m_port->takeWritten().isEmpty());
        }
        if (c.taken)
            continue;

        // Plugged in again: the adapter is used at the next cycle.
        m_port->refuseWith({});
        m_port->setGone(false);
        m_port->setDevice(QStringLiteral("/dev/ttyUSB0"));
        m_link->SendRequest(1);
        EXPECT_TRUE(m_port->isOpen());
        EXPECT_EQ(m_port->takeWritten(), QByteArray("V01\r"));
        EXPECT_EQ(child<QLabel>("lblPoruka")->toolTip(), QStringLiteral("COM1 = /dev/ttyUSB0"));
    }
}

// A value that did not come in its cycle keeps its digits, dimmed, and says
// when it was read; stopping the sampling makes every value old at once.
TEST_F(PanelWindowTest, ValuesOlderThanTheirCycleShowAsStale)
{
    Panel1 &panel = start();
    auto tip = [&](int k) {
        return child<QLabel>(qPrintable(QStringLiteral("lblTemp%1").arg(k)))->toolTip();
    };
    panel.link().SendRequest(1);
    m_port->feed("V01=21.5\r");
    panel.link().SendRequest(2);
    m_port->feed("V02=30\r");
    EXPECT_FALSE(panel.isStale(1));
    EXPECT_TRUE(tip(1).isEmpty());
    const QString freshSheet = child<QLabel>("lblTemp1")->styleSheet();

    // Next cycle: V01 gets no answer before V02 is asked for; V02 times out.
    m_test.clock.advanceSeconds(300);
    panel.link().SendRequest(1);
    panel.link().SendRequest(2);
    EXPECT_TRUE(panel.isStale(1));
    EXPECT_EQ(text("lblTemp1"), QStringLiteral("21.5"));
    EXPECT_EQ(tip(1), QStringLiteral("Last reading 09:07"));
    EXPECT_NE(child<QLabel>("lblTemp1")->styleSheet(), freshSheet);
    EXPECT_FALSE(panel.isStale(2));
    panel.link().protocol().onTimerCom();
    EXPECT_TRUE(panel.isStale(2));

    // A reply makes it current again.
    m_port->feed("V02=31\r");
    EXPECT_FALSE(panel.isStale(2));
    EXPECT_TRUE(tip(2).isEmpty());

    panel.link().setSamplingStopped(true);
    for (int k = 1; k <= 4; ++k)
        EXPECT_TRUE(panel.isStale(k)) << k;
    EXPECT_EQ(tip(2), QStringLiteral("Last reading 09:12"));
    EXPECT_EQ(tip(3), QStringLiteral("No reading yet"));
}

// How much lighter one colour is than another, as readers see it (1 to 21).
double contrast(const QColor &a, const QColor &b)
{
    const auto luminance = [](const QColor &c) {
        const auto linear = [](double v) {
            return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// An alarm's box stands apart from every probe's own colour (V01's red too),
// its digits readable on it, current or stale; the alarm line shows its whole
// text in its box.
TEST_F(PanelWindowTest, AnAlarmHasAColourOfItsOwnAndItsLineFitsWhole)
{
    Panel1 &panel = start();
    panel.show();
    for (int k = 1; k <= 4; ++k) {
        panel.link().SendRequest(k);
        m_port->feed(QStringLiteral("V0%1=88.8\r").arg(k).toLatin1());
    }
    std::array<std::array<QColor, 2>, 4> digits; // [probe][stale]
    for (const bool stale : {false, true}) {
        if (stale)
            panel.link().setSamplingStopped(true);
        for (int k = 1; k <= 4; ++k) {
            SCOPED_TRACE(testing::Message() << "V0" << k << (stale ? " stale" : ""));
            panel.setValueAlarm(k, Panel1::ValueAlarm::Steady);
            const QImage box =
                child<QLabel>(qPrintable(QStringLiteral("lblTemp%1").arg(k)))->grab().toImage();
            const QColor fill = box.pixelColor(5, box.height() / 2);
            for (const auto *probes : {&Colours::probesOnScreen(), &Colours::probesOnPaper()})
                for (const QColor &probe : *probes) {
                    const int apart = std::abs(fill.hsvHue() - probe.hsvHue()) % 360;
                    EXPECT_GE(std::min(apart, 360 - apart), 40)
                        << qPrintable(fill.name()) << " beside " << qPrintable(probe.name());
                }
            // The digits: what stands out most from the fill.
            QColor ink = fill;
            for (int y = 4; y < box.height() - 4; ++y)
                for (int x = 4; x < box.width() - 4; ++x)
                    if (contrast(box.pixelColor(x, y), fill) > contrast(ink, fill))
                        ink = box.pixelColor(x, y);
            EXPECT_GE(contrast(ink, fill), stale ? 3.0 : 4.5) << qPrintable(ink.name());
            digits[size_t(k - 1)][stale] = ink;
        }
    }
    for (const auto &probe : digits)
        EXPECT_GT(contrast(probe[0], probe[1]), 1.5) << "stale digits look current";

    auto *line = child<QLabel>("lblAlarm");
    for (const char *text : {"V01 Low 1 < 2 since 22:14 (+2 more)",
                             "V02 HighHigh -1234.56 > -1000.5 since 22:14, cleared 23:59 (+3 more)",
                             "V03 No reading since 22:14 (+1 more)"}) {
        SCOPED_TRACE(text);
        panel.setAlarmLine(QLatin1String(text), QLatin1String(text), true);
        EXPECT_EQ(panel.alarmLine(), QLatin1String(text));
        const QRect room = line->contentsRect();
        const int flags = int(line->alignment()) | (line->wordWrap() ? Qt::TextWordWrap : 0);
        const QRect needed = QFontMetrics(line->font()).boundingRect(room, flags, line->text());
        EXPECT_TRUE(room.contains(needed)) << needed.width() << "x" << needed.height() << " in "
                                           << room.width() << "x" << room.height();
        EXPECT_GE(line->font().pointSizeF(), 6.5);
    }
}

TEST_F(PanelWindowTest, LabelsShowMarkupAsTyped)
{
    const QByteArray markup = "<img src=/dev/zero>";
    m_test.folder.write(QStringLiteral("quenovarsPanel1.ini"),
                        "\"" + markup + "\",\"9600\",\"\",\"<b>" + markup + "</b>\"\r\n");
    Panel1 &panel = start();
    panel.setNaziv(1, QString::fromLatin1(markup));
    for (const char *name : {"lblNaziv1", "lblNaziv", "lblPoruka", "lblZaTimer", "lblTemp1"})
        EXPECT_EQ(child<QLabel>(name)->textFormat(), Qt::PlainText) << name;
    EXPECT_EQ(text("lblNaziv1"), QString::fromLatin1(markup));
    EXPECT_EQ(text("lblNaziv"), QStringLiteral("<b><img src=/dev/zero></b>"));
    // The port error quotes the port text; its tooltip shows it escaped.
    EXPECT_EQ(text("lblPoruka"), QStringLiteral("COM Port Error!"));
    const QString tip = child<QLabel>("lblPoruka")->toolTip();
    EXPECT_TRUE(tip.contains(QStringLiteral("&lt;img src=/dev/zero&gt;"))) << qPrintable(tip);
    EXPECT_FALSE(tip.contains(QStringLiteral("<img"))) << qPrintable(tip);
}

TEST_F(PanelWindowTest, TextsTooLongForTheirBoxAreCutAtTheEndAndGivenInFullInTheTooltip)
{
    const QString longLabel = QStringLiteral("Boiler flow temperature: after the mixing valve");
    m_test.folder.write(QStringLiteral("quenovarsPanel1.ini"),
                        "\"1\",\"9600\",\"\",\"" + longLabel.repeated(4).toLatin1() + "\"\r\n");
    Panel1 &panel = start();
    panel.show();
    const QString reason = QStringLiteral("/dev/ttyS0: permission denied");
    const QString longStatus = QStringLiteral("Log not written: ") + longLabel.repeated(3);
    panel.setNaziv(1, longLabel);
    panel.setNaziv(2, QStringLiteral("Return:"));
    m_statusLine.reportOutcome(longStatus, false, reason);
    struct Case
    {
        const char *name;
        QString text;
        bool elided;
        QString ownTip; // the tooltip the label has besides the text
    };
    const Case cases[] = {
        {"lblNaziv1", longLabel, true, {}},
        {"lblNaziv2", QStringLiteral("Return:"), false, {}},
        {"lblNaziv", longLabel.repeated(4), true, {}},
        // The status line's own tooltip: the reason and the port it names.
        {"lblPoruka", longStatus, true, m_statusLine.shownStatus().toolTip},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto *label = child<ElidingLabel>(c.name);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        EXPECT_EQ(label->text(), c.text);
        EXPECT_EQ(label->isElided(), c.elided);
        const QString drawn = label->shownText();
        EXPECT_LE(label->fontMetrics().horizontalAdvance(drawn), label->contentsRect().width());
        if (!c.elided) {
            EXPECT_EQ(drawn, c.text);
            EXPECT_EQ(label->toolTip(), c.ownTip);
            // A text that fits keeps its centred look.
            EXPECT_TRUE(label->alignment() & Qt::AlignHCenter);
            continue;
        }
        // Cut at the end only: the start reads as it was typed.
        ASSERT_TRUE(drawn.endsWith(QChar(0x2026))) << qPrintable(drawn);
        EXPECT_GT(drawn.size(), 5);
        EXPECT_TRUE(c.text.startsWith(drawn.chopped(1))) << qPrintable(drawn);
        // The whole text heads the tooltip, the label's own tooltip follows.
        const QStringList tip = label->toolTip().split(QLatin1Char('\n'));
        EXPECT_EQ(tip.first(), c.text);
        EXPECT_EQ(tip.mid(1).join(QLatin1Char('\n')), c.ownTip);
    }

    // Shorter again, the text fits and the tooltip holds only the reason.
    m_statusLine.reportOutcome(QStringLiteral("Log written"), false, reason);
    EXPECT_FALSE(child<ElidingLabel>("lblPoruka")->isElided());
    EXPECT_EQ(child<ElidingLabel>("lblPoruka")->toolTip(), m_statusLine.shownStatus().toolTip);
    EXPECT_TRUE(child<ElidingLabel>("lblPoruka")->toolTip().contains(reason));
}

TEST_F(PanelWindowTest, GivenLessRoomTheWindowShrinksAsAWhole)
{
    Panel1 &panel = start();
    panel.show();
    const QSize design = Twips::size(14895, 2250, &panel);
    const char *const parts[] = {"LedIzlaz", "lblZaTimer", "lblPoruka", "FrameV01",  "FrameV04",
                                 "lblTemp1", "lblTemp4",   "lblNaziv1", "lblNaziv4", "lblNaziv"};
    const QRect designFrame4 = child<QWidget>("FrameV04")->geometry();
    const qreal designDigits = child<QLabel>("lblTemp4")->font().pointSizeF();
    const QSize sizes[] = {design / 2, QSize(design.width() * 3 / 4, design.height()),
                           QSize(design.width(), design.height() * 2 / 3), design, design * 2};
    for (const QSize &size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        panel.resize(size);
        const bool smaller = size.width() < design.width() || size.height() < design.height();
        for (const char *name : parts) {
            const QWidget *w = child<QWidget>(name);
            const QRect inPanel(w->mapTo(&panel, QPoint(0, 0)), w->size());
            EXPECT_TRUE(panel.rect().contains(inPanel)) << name;
        }
        // Places and fonts shrink together; from the design size up they
        // stay as designed.
        EXPECT_EQ(child<QWidget>("FrameV04")->geometry() == designFrame4, !smaller);
        EXPECT_EQ(child<QLabel>("lblTemp4")->font().pointSizeF() < designDigits, smaller);
    }
}

} // namespace

namespace {

// The machine the editor's list shows in the tests below: a COMn link to a
// pseudo-terminal, an adapter with a stable name, and a built-in port.
FixedSerialDevices machine(const QString &programFolder)
{
    FixedSerialDevices m;
    m.portList = {{QStringLiteral("/dev/ttyS0"), {}, {}, {}},
                  {QStringLiteral("/dev/ttyUSB0"), QStringLiteral("FT232R USB UART"),
                   QStringLiteral("FTDI"), QStringLiteral("A1B2C3")}};
    m.linkFolders[m.byIdFolder()] = {
        {QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R-if00-port0"),
         QStringLiteral("/dev/ttyUSB0")}};
    m.linkFolders[programFolder] = {
        {QDir(programFolder).filePath(QStringLiteral("COM3")), QStringLiteral("/dev/pts/3")}};
    return m;
}

// Choosing a device puts into COM what leads to it, and Save-Close keeps it
// in the file the way the port is read back.
TEST_F(PanelWindowTest, AChosenPortIsSavedAsItsNumberOrItsStablePath)
{
    Panel1 &panel = start();
    panel.setDeviceSource(std::make_unique<FixedSerialDevices>(machine(m_test.folder.path())));
    struct Case
    {
        const char *shown; // the start of the line in the list
        QByteArray com;    // COM and the file's first field
    };
    const Case cases[] = {
        {"COM3 -> /dev/pts/3", "3"},
        {"/dev/ttyS0", "/dev/ttyS0"},
        {"usb-FTDI_FT232R-if00-port0 -> /dev/ttyUSB0 (FT232R USB UART, FTDI, A1B2C3)",
         "/dev/serial/by-id/usb-FTDI_FT232R-if00-port0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shown);
        panel.showEditor();
        auto *list = child<QComboBox>("cboPorts");
        ASSERT_EQ(list->count(), 3);
        const int index = list->findText(QLatin1String(c.shown), Qt::MatchStartsWith);
        ASSERT_GE(index, 0);
        emit list->activated(index);
        EXPECT_EQ(box("txtCom"), QString::fromLatin1(c.com));
        child<QPushButton>("C_SetExit")->click();
        EXPECT_EQ(m_test.folder.read("quenovarsPanel1.ini"),
                  "\"" + c.com + "\",\"9600\",\"\",\"Panel1 label:\"\r\n");
        EXPECT_EQ(m_port->opens().last().first, QString::fromLatin1(c.com));
        // Open again, the list shows the port in use as chosen.
        panel.showEditor();
        EXPECT_EQ(list->currentIndex(), index);
        // Cut to the closed list's width, the line is whole in its tooltip.
        EXPECT_FALSE(list->toolTip().isEmpty());
        EXPECT_EQ(list->toolTip(), list->itemData(index, Qt::ToolTipRole).toString());
        panel.cancelEditor();
    }
}

// With no panel settings saved yet and no panel on COM1, the editor opens by
// itself with the list: once, and never once settings are saved.
TEST_F(PanelWindowTest, AFirstStartWithoutAPanelOpensTheEditorOnce)
{
    enum class Port
    {
        Refuses,
        Silent,
        Answers
    };
    struct Case
    {
        const char *name;
        bool settingsSaved;
        Port port;
        bool opens;
        const char *says = ""; // how the editor's line begins when it opens
    };
    const Case cases[] = {
        {"no settings, COM1 cannot be opened", false, Port::Refuses, true,
         "COM 1 could not be opened"},
        {"no settings, COM1 does not answer V01", false, Port::Silent, true,
         "No panel answered on COM 1"},
        {"no settings, a panel answers", false, Port::Answers, false},
        {"settings saved, COM1 cannot be opened", true, Port::Refuses, false},
        {"settings saved, COM1 does not answer", true, Port::Silent, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(m_test.folder.file(QStringLiteral("quenovarsPanel1.ini")));
        if (c.settingsSaved)
            m_test.folder.write(QStringLiteral("quenovarsPanel1.ini"),
                                "\"1\",\"9600\",\"\",\"Kotao\"\r\n");
        makePanel();
        m_panel->setDeviceSource(
            std::make_unique<FixedSerialDevices>(machine(m_test.folder.path())));
        m_port->refuseWith(c.port == Port::Refuses ? QStringLiteral("No such device") : QString());
        auto *editor = child<QGroupBox>("FrameSet");
        // Cycles of V01 alone: answered or timed out.
        auto cycle = [&] {
            m_link->SendRequest(1);
            if (c.port == Port::Answers)
                m_port->feed("V01=20\r");
            else
                m_panel->link().protocol().onTimerCom();
        };
        m_link->load();
        cycle();
        EXPECT_EQ(editor->isVisibleTo(m_panel.get()), c.opens);
        if (!c.opens)
            continue;
        EXPECT_EQ(child<QComboBox>("cboPorts")->count(), 3);
        EXPECT_TRUE(text("lblTest").contains(QStringLiteral("choose its port")))
            << qPrintable(text("lblTest"));
        EXPECT_TRUE(text("lblTest").startsWith(QLatin1String(c.says)))
            << qPrintable(text("lblTest"));
        m_panel->cancelEditor();
        cycle();
        cycle();
        EXPECT_FALSE(editor->isVisibleTo(m_panel.get())) << "once";
    }
}

// "Test" asks on a port of its own and shows the reply; the logger's own
// port is not asked at all: the last reply it had is shown instead.
TEST_F(PanelWindowTest, TestAsksAnotherPortButNeverTheLoggersOwn)
{
    Panel1 &panel = start();
    FakeBytePort *logger = m_port;
    panel.link().SendRequest(1);
    logger->feed("V01=21.5\r");
    logger->takeWritten();
    panel.showEditor();

    // COM1 is the logger's port.
    child<QPushButton>("cmdTest")->click();
    EXPECT_EQ(m_made.size(), 1) << "no second port on the logger's device";
    EXPECT_TRUE(logger->takeWritten().isEmpty());
    EXPECT_TRUE(logger->isOpen());
    EXPECT_EQ(text("lblTest"),
              QStringLiteral("/dev/ttyUSB0 is the port this logger reads; not asked again, so "
                             "that no reading is lost. Its last V01: 21.5 at 09:07."));

    // Another port, with the address and rate typed, answers on its own.
    logger->setDevice(QStringLiteral("/dev/ttyUSB4"));
    child<QLineEdit>("txtCom")->setText(QStringLiteral("5"));
    child<QLineEdit>("txtBaud")->setText(QStringLiteral("19200"));
    child<QLineEdit>("txtID")->setText(QStringLiteral("A"));
    child<QPushButton>("cmdTest")->click();
    ASSERT_EQ(m_made.size(), 2);
    FakeBytePort *tested = m_made.last();
    EXPECT_EQ(tested->opens().first(), qMakePair(QStringLiteral("5"), QStringLiteral("19200")));
    EXPECT_EQ(tested->takeWritten(), QByteArray("AV01\r"));
    // One test at a time: pressed again while it runs, nothing more is asked.
    child<QPushButton>("cmdTest")->click();
    EXPECT_EQ(m_made.size(), 2) << "one test at a time";
    EXPECT_TRUE(tested->takeWritten().isEmpty());
    const QString statusBefore = text("lblPoruka");
    tested->feed("AV01=7.25\r");
    EXPECT_EQ(text("lblTest"), QStringLiteral("AV01=7.25 from /dev/ttyUSB0"));
    EXPECT_TRUE(child<QPushButton>("cmdTest")->isEnabled());
    // The logger's values and status line are its own.
    EXPECT_EQ(text("lblTemp1"), QStringLiteral("21.5"));
    EXPECT_EQ(text("lblPoruka"), statusBefore);
    EXPECT_TRUE(logger->takeWritten().isEmpty());
}

// The editor from the keyboard: Tab goes left to right and top to bottom,
// Enter in a field saves and closes, Enter on the list or on Test tests, and
// Test keeps the focus while it asks and after.
TEST_F(PanelWindowTest, TheEditorWorksFromTheKeyboardInTheOrderItIsLaidOut)
{
    Panel1 &panel = start();
    // Another device than the logger's: the editor's Test asks it.
    m_port->setDevice(QStringLiteral("/dev/ttyUSB4"));
    panel.show();
    panel.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
    auto focused = [] {
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName()
                                           : QStringLiteral("(none)");
    };

    panel.showEditor();
    ASSERT_EQ(focused(), QStringLiteral("txtCom"));
    QStringList visited;
    for (int i = 0; i < 7; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << focused();
    }
    EXPECT_EQ(visited, QStringList({"txtBaud", "txtID", "txtNaziv", "cboPorts", "cmdTest",
                                    "cmdCancel", "C_SetExit"}));

    struct Press
    {
        const char *on;
        bool tests; // else saves and closes
    };
    const Press presses[] = {{"cboPorts", true}, {"cmdTest", true}, {"txtNaziv", false}};
    for (const Press &press : presses) {
        SCOPED_TRACE(press.on);
        panel.showEditor();
        child<QWidget>(press.on)->setFocus();
        child<QLineEdit>("txtCom")->setText(QStringLiteral("5"));
        const qsizetype made = m_made.size();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        if (!press.tests) {
            EXPECT_FALSE(child<QWidget>("FrameSet")->isVisibleTo(&panel));
            EXPECT_TRUE(m_test.folder.read("quenovarsPanel1.ini").startsWith("\"5\""));
            continue;
        }
        ASSERT_EQ(m_made.size(), made + 1) << "a port of its own for the test";
        EXPECT_EQ(focused(), QLatin1String(press.on)) << "while it asks";
        m_made.last()->feed("V01=7.25\r");
        EXPECT_EQ(text("lblTest"), QStringLiteral("V01=7.25 from /dev/ttyUSB0"));
        EXPECT_EQ(focused(), QLatin1String(press.on)) << "after it";
        EXPECT_TRUE(child<QWidget>("FrameSet")->isVisibleTo(&panel));
    }
}

// What the editor shows fits its boxes: the Test answer, however long, is
// drawn whole in its box; a long device name in COM shows its start, and the
// whole name is on the tooltip.
TEST_F(PanelWindowTest, TheEditorShowsTheAnswerWholeAndTheStartOfALongName)
{
    Panel1 &panel = start();
    panel.show();
    panel.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
    const QString byId =
        QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
    auto *com = child<QLineEdit>("txtCom");
    auto *answer = child<FittingLabel>("lblTest");
    ASSERT_NE(answer, nullptr);

    panel.link().SendRequest(1);
    m_port->feed("V01=21.5\r");
    panel.showEditor();
    child<QPushButton>("cmdTest")->click();
    EXPECT_TRUE(text("lblTest").startsWith(QStringLiteral("/dev/ttyUSB0 is the port this logger")))
        << qPrintable(text("lblTest"));
    EXPECT_FALSE(answer->isCut()) << qPrintable(text("lblTest"));
    EXPECT_EQ(answer->toolTip(), text("lblTest"));
    const QString unbroken(120, QLatin1Char('x'));
    answer->setText(unbroken);
    EXPECT_FALSE(answer->isCut()) << "a word longer than the box wraps within it";

    struct Shown
    {
        const char *name;
        std::function<void()> put;
    };
    const Shown ways[] = {
        {"the settings in use",
         [&] {
             PanelSettings settings = m_panel->link().settings();
             settings.Com = byId;
             m_panel->link().SaveClose(settings);
         }},
        {"the editor opened", [&] { panel.showEditor(); }},
        {"typed, and the field left",
         [&] {
             com->setFocus();
             com->setText(byId);
             child<QLineEdit>("txtBaud")->setFocus();
         }},
    };
    for (const Shown &way : ways) {
        SCOPED_TRACE(way.name);
        way.put();
        EXPECT_EQ(com->text(), byId);
        EXPECT_EQ(com->cursorPosition(), 0) << "the start shows";
        EXPECT_EQ(com->toolTip(), byId);
    }
}

// A COMn link made while the editor is open shows in the list by itself.
TEST_F(PanelWindowTest, TheListFollowsLinksMadeWhileTheEditorIsOpen)
{
    Panel1 &panel = start();
    QTemporaryDir dev;
    panel.setDeviceSource(std::make_unique<SystemSerialDevices>(dev.path()));
    panel.showEditor();
    auto *list = child<QComboBox>("cboPorts");
    EXPECT_EQ(list->count(), 0);
    EXPECT_EQ(list->placeholderText(), QStringLiteral("No serial ports found"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), m_test.folder.file("COM4")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return list->count() == 1; }, 5000));
    EXPECT_EQ(list->itemText(0), QStringLiteral("COM4 -> /dev/null"));
    ASSERT_TRUE(QFile::remove(m_test.folder.file("COM4")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return list->count() == 0; }, 5000));
}

} // namespace
