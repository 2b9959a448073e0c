/*
 * Each test drives a PanelProtocol through a FakeBytePort. SendRequest writes a request for value
 * 1 to 4, and port.feed hands bytes to the protocol as one receive event. The checks then read the
 * four stored values, the valueStored, readingComplete, unanswered and unrequestedReply signals,
 * the text and colour the protocol left on its StatusLine, and whether TimerCom is armed. The last
 * two tests check the helpers on their own: ValueText::format, which gives a label its text, and
 * NumberPrefix::read, which reads the number in a reply.
 */
#include "panel/PanelProtocol.h"
#include "PanelStatusPrinter.h"
#include "core/StatusLine.h"
#include "panel/NumberPrefix.h"
#include "panel/ValueText.h"
#include "support/FakeBytePort.h"
#include "support/QtPrinters.h"

#include <QLocale>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <vector>

namespace {

// Every slot is set to this before a test, so any slot still equal to Old was never written.
constexpr float Old = 7.0f;

class ProtocolTest : public ::testing::Test
{
protected:
    ProtocolTest()
    {
        m_port.open(QStringLiteral("1"), QStringLiteral("9600"));
        m_protocol.setPort(&m_port);
        m_protocol.setTemp({Old, Old, Old, Old});
    }

    // The members are built in the order they are declared, so m_status exists before m_protocol
    // takes it in its constructor.
    FakeBytePort m_port;
    StatusLine m_status;
    PanelProtocol m_protocol{m_status};
};

// Each case builds its own port, status and protocol, so no buffered bytes, timer or counter carry
// over from one case to the next.
TEST(PanelProtocol, RepliesAfterARequest)
{
    struct Case
    {
        const char *name;
        QString id;
        // Each chunk becomes its own receive event: "V0", "4=3", "1.25\r" and "\n" must join into
        // V04=31.25 before anything is stored.
        std::vector<QByteArray> events; // bytes of each receive event
        int k;                          // value stored, 0 for none
        float value;
        QString label;
        QString status;
        PanelStatus::Rgb background;
        bool timerRunning;
    };
    const auto green = PanelStatus::Receiving;
    const auto grey = PanelStatus::Loaded;
    const Case cases[] = {
        {"negative value, CR LF",
         "",
         {"V02=-1.5\r\n"},
         2,
         -1.5f,
         "-1.5",
         "Waiting for comm...",
         green,
         false},
        {"address A", "A", {"AV03=20\r"}, 3, 20, "20", "Waiting for comm...", green, false},
        {"address missing from the reply",
         "A",
         {"V03=20\r"},
         0,
         0,
         {},
         "Waiting for comm...",
         green,
         false},
        {"a two-character address is matched whole",
         "AB",
         {"ABV01=5\r"},
         1,
         5,
         "5",
         "Waiting for comm...",
         green,
         false},
        {"another address that starts alike",
         "AB",
         {"ACV01=5\r"},
         0,
         0,
         {},
         "Waiting for comm...",
         green,
         false},
        {"prefix alone reads 0", "", {"V01=\r"}, 1, 0, "0", "Waiting for comm...", green, false},
        {"number prefix only",
         "",
         {"V01=12abc\r"},
         1,
         12,
         "12",
         "Waiting for comm...",
         green,
         false},
        {"blanks inside the number",
         "",
         {"V04= - 2 . 5\r"},
         4,
         -2.5f,
         "-2.5",
         "Waiting for comm...",
         green,
         false},
        {"unknown value number", "", {"V05=1\r"}, 0, 0, {}, "Waiting for comm...", green, false},
        {"case matters", "", {"v01=1\r"}, 0, 0, {}, "Waiting for comm...", green, false},
        {"beyond single precision", "", {"V01=1E39\r"}, 0, 0, {}, "???", green, false},
        // The largest single as the panel may send it and as the log writes
        // it (the shortest text, a little above it), and just past it.
        {"the largest single",
         "",
         {"V01=3.40282346E+38\r"},
         1,
         std::numeric_limits<float>::max(),
         "3.4028235E+38",
         "Waiting for comm...",
         green,
         false},
        {"the largest single in its shortest text",
         "",
         {"V02=-3.4028235E+38\r"},
         2,
         -std::numeric_limits<float>::max(),
         "-3.4028235E+38",
         "Waiting for comm...",
         green,
         false},
        {"rounds beyond the largest single",
         "",
         {"V01=3.4028236E+38\r"},
         0,
         0,
         {},
         "???",
         green,
         false},
        {"empty lines", "", {"\r\r\n"}, 0, 0, {}, "Comm...", grey, true},
        {"one character is no reply", "", {"X\r"}, 0, 0, {}, "Comm...", grey, true},
        {"split over events",
         "",
         {"V0", "4=3", "1.25\r", "\n"},
         4,
         31.25f,
         "31.25",
         "Waiting for comm...",
         green,
         false},
        {"an event with nothing waiting",
         "",
         {"V02=8\r", "", ""},
         2,
         8,
         "8",
         "Waiting for comm...",
         green,
         false},
        {"garbage line, then the reply",
         "",
         {"\x01#?~\x7f\r\nV03=4\r\n"},
         3,
         4,
         "4",
         "Waiting for comm...",
         green,
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeBytePort port;
        port.open(QStringLiteral("1"), QStringLiteral("9600"));
        StatusLine status;
        PanelProtocol protocol(status);
        protocol.setPort(&port);
        protocol.setID(c.id);
        protocol.setTemp({Old, Old, Old, Old});
        QSignalSpy stored(&protocol, &PanelProtocol::valueStored);
        QSignalSpy complete(&protocol, &PanelProtocol::readingComplete);

        // The value the reply gives is the one asked for.
        protocol.SendRequest(c.k != 0 ? c.k : 1);
        // Each entry becomes its own receive event, so a line cut across events and empty events
        // are both exercised.
        for (const QByteArray &bytes : c.events)
            port.feed(bytes);

        // All four slots are checked, so a reply must change only slot k and leave the other three
        // at Old.
        for (int k = 1; k <= 4; ++k)
            EXPECT_EQ(protocol.Temp()[size_t(k - 1)], k == c.k ? c.value : Old)
                << "Temp(" << k << ")";
        if (c.k == 0) {
            EXPECT_EQ(stored.count(), 0);
        } else {
            ASSERT_EQ(stored.count(), 1);
            EXPECT_EQ(stored.at(0).at(0).toInt(), c.k);
            EXPECT_EQ(stored.at(0).at(1).toString(), c.label);
        }
        // readingComplete fires only for a stored V04, which answers a request for 4. Cases with k
        // of 0 request 1, so they never complete.
        EXPECT_EQ(complete.count(), c.k == 4 ? 1 : 0);
        EXPECT_EQ(status.status().text, c.status);
        EXPECT_EQ(status.status().background, c.background);
        EXPECT_EQ(protocol.TimerCom().isActive(), c.timerRunning);
        // The buffer is empty after every case. This holds for garbage lines and for the trailing
        // "\n" that arrives in a later event.
        EXPECT_TRUE(protocol.RxBuffer().isEmpty());
    }
}

// A record is written for the V04 reply that answers the V04 request, once;
// replies nobody asked for are stored and shown but never logged, so a
// device that chatters can neither fill the day nor pin a core.
TEST_F(ProtocolTest, OneRecordPerRequestAndUnrequestedRepliesAreNotLogged)
{
    QSignalSpy complete(&m_protocol, &PanelProtocol::readingComplete);
    QSignalSpy stored(&m_protocol, &PanelProtocol::valueStored);
    QSignalSpy unrequested(&m_protocol, &PanelProtocol::unrequestedReply);

    m_protocol.SendRequest(4);
    m_port.feed("V04=1\r");
    EXPECT_EQ(complete.count(), 1);
    // awaiting() is 0 once V04 has answered, so every later V04 counts as unrequested.
    EXPECT_EQ(m_protocol.awaiting(), 0);

    // The same reply again, and a flood of them: shown, counted, not logged.
    for (int i = 0; i < 1000; ++i)
        m_port.feed("V04=2\r\n");
    // The reading still completes only once. valueStored fired 1001 times (1 answer plus 1000
    // repeats), the slot holds the latest 2, and the last unrequestedReply carries the running
    // total 1000.
    EXPECT_EQ(complete.count(), 1);
    EXPECT_EQ(stored.count(), 1001);
    EXPECT_EQ(m_protocol.Temp()[3], 2.0f);
    EXPECT_EQ(m_protocol.unrequested(), 1000);
    EXPECT_EQ(unrequested.last().at(0).toLongLong(), 1000);

    // V04 while V01 is asked for is no answer either.
    m_protocol.SendRequest(1);
    m_port.feed("V04=3\r");
    EXPECT_EQ(complete.count(), 1);
    // A V04 reply does not answer a request for 1, so awaiting() still reads 1.
    EXPECT_EQ(m_protocol.awaiting(), 1);

    // A late V04 reply, after its timeout but before the next request, still
    // answers it.
    m_protocol.SendRequest(4);
    // Calling the slot directly stands for the 3-second timeout. The reply that follows still
    // completes the reading, so a timeout does not forget which value was asked for.
    m_protocol.onTimerCom();
    m_port.feed("V04=5\r");
    EXPECT_EQ(complete.count(), 2);
}

TEST_F(ProtocolTest, RequestsThatGetNoAnswerAreReported)
{
    QSignalSpy unanswered(&m_protocol, &PanelProtocol::unanswered);
    // Collects the value numbers reported so far and clears the spy, so each check sees only the
    // reports made since the last one.
    auto reported = [&] {
        QList<int> out;
        for (const QList<QVariant> &args : unanswered)
            out << args.at(0).toInt();
        unanswered.clear();
        return out;
    };

    // Answered: nothing to report.
    m_protocol.SendRequest(1);
    m_port.feed("V01=1\r");
    m_protocol.SendRequest(2);
    EXPECT_EQ(reported(), QList<int>());

    // V02 unanswered when V03 goes out; V03 times out.
    m_protocol.SendRequest(3);
    // Sending V03 while V02 is still unanswered reports 2 at once, before any timeout.
    EXPECT_EQ(reported(), QList<int>({2}));
    m_protocol.onTimerCom();
    EXPECT_EQ(reported(), QList<int>({3}));

    // The device goes away while V04 is asked for; the next request cannot go.
    m_port.feed("V03=1\r");
    m_protocol.SendRequest(4);
    m_port.lose(QStringLiteral("gone"));
    // Losing the port reports the outstanding V04 immediately, without waiting for its timeout.
    EXPECT_EQ(reported(), QList<int>({4}));
    m_protocol.SendRequest(1);
    // A request that cannot be written to a lost port is reported as unanswered at once.
    EXPECT_EQ(reported(), QList<int>({1}));
}

TEST_F(ProtocolTest, PartialLineWaitsAcrossEmptyEvents)
{
    m_port.feed("V01=5");
    // An empty receive event leaves the partial line as it was, to be finished by the next CR.
    m_port.feed({});
    EXPECT_EQ(m_protocol.RxBuffer(), QStringLiteral("V01=5"));
    m_port.feed("\r");
    EXPECT_EQ(m_protocol.Temp()[0], 5.0f);
    EXPECT_TRUE(m_protocol.RxBuffer().isEmpty());
}

TEST_F(ProtocolTest, LineLengthLimit)
{
    // 32767 characters is still a line: the blanks are skipped in the number.
    const QByteArray longest = "V01=5" + QByteArray(PanelProtocol::MaxLineLength - 5, ' ');
    m_protocol.SendRequest(1);
    m_port.feed(longest + "\r");
    EXPECT_EQ(m_protocol.Temp()[0], 5.0f);
    EXPECT_EQ(m_status.status().text, QStringLiteral("Waiting for comm..."));

    // One more and it is "???" only: nothing stored, the timeout still armed,
    // and the buffer never held more than the limit.
    m_protocol.SendRequest(2);
    // 5 + 40000 characters arrive in one event, well past the limit.
    m_port.feed("V02=6" + QByteArray(40000, ' '));
    // The buffer stops growing at MaxLineLength instead of holding all 40005 characters.
    EXPECT_EQ(m_protocol.RxBuffer().size(), PanelProtocol::MaxLineLength);
    m_port.feed("\r");
    EXPECT_EQ(m_protocol.Temp()[1], Old);
    EXPECT_EQ(m_status.status().text, QStringLiteral("???"));
    EXPECT_EQ(m_status.status().background, PanelStatus::Receiving);
    EXPECT_TRUE(m_protocol.TimerCom().isActive());
    EXPECT_TRUE(m_protocol.RxBuffer().isEmpty());

    // The next line is read as usual.
    m_port.feed("V02=6\r");
    EXPECT_EQ(m_protocol.Temp()[1], 6.0f);
}

TEST_F(ProtocolTest, RequestsTimeoutAndPortErrors)
{
    m_protocol.setID(QStringLiteral("A"));
    m_protocol.SendRequest(3);
    // The request is the address, then V and a two-digit number, then CR: "A" + "V03" + "\r".
    EXPECT_EQ(m_port.takeWritten(), QByteArray("AV03\r"));
    EXPECT_EQ(m_status.status().text, QStringLiteral("Comm..."));
    EXPECT_EQ(m_status.status().background, PanelStatus::Loaded);
    EXPECT_TRUE(m_protocol.TimerCom().isActive());
    EXPECT_TRUE(m_protocol.TimerCom().isSingleShot());
    // A single 3000 ms timeout per request.
    EXPECT_EQ(m_protocol.TimerCom().intervalAsDuration(), std::chrono::milliseconds(3000));

    // On timeout the status turns to rgb(255,192,255) with the no-response text, and the timer
    // stops.
    m_protocol.onTimerCom();
    EXPECT_EQ(m_status.status().text, QStringLiteral("CommError: No response!!!"));
    EXPECT_EQ(m_status.status().background, (PanelStatus::Rgb{255, 192, 255}));
    EXPECT_FALSE(m_protocol.TimerCom().isActive());

    // The device goes away: said at once, and again by every later request,
    // which then arms no timeout.
    m_port.lose(QStringLiteral("/dev/ttyUSB0 went away"));
    EXPECT_EQ(m_status.status().text, QStringLiteral("COM Port Error!"));
    EXPECT_EQ(m_status.status().background, (PanelStatus::Rgb{255, 128, 128}));
    // A timeout after the loss must not replace the port error text, which is checked below.
    m_protocol.onTimerCom();
    m_protocol.SendRequest(1);
    // Nothing is written to a lost port.
    EXPECT_EQ(m_port.takeWritten(), QByteArray());
    EXPECT_EQ(m_status.status().text, QStringLiteral("COM Port Error!"));
    EXPECT_EQ(m_status.status().toolTip, QStringLiteral("/dev/ttyUSB0 went away"));
    EXPECT_FALSE(m_protocol.TimerCom().isActive());
}

TEST_F(ProtocolTest, NoPortAtAllIsAPortError)
{
    StatusLine status;
    // No setPort call: a request must report a port error and arm no timer.
    PanelProtocol protocol(status);
    protocol.SendRequest(1);
    EXPECT_EQ(status.status().text, QStringLiteral("COM Port Error!"));
    EXPECT_FALSE(protocol.TimerCom().isActive());
}

TEST(PanelValueLabel, UsesTheLocaleDecimalSeparator)
{
    // Keeps the default locale so it can be restored at the end, and other tests keep formatting
    // with it.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(ValueText::format(-1.5f), QStringLiteral("-1,5"));
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(ValueText::format(23.4f), QStringLiteral("23.4"));
    // Large magnitudes come out in exponent form with a sign on the exponent.
    EXPECT_EQ(ValueText::format(1e20f), QStringLiteral("1E+20"));
    // Negative zero prints as "0", without a minus sign.
    EXPECT_EQ(ValueText::format(-0.0f), QStringLiteral("0"));
    QLocale::setDefault(before);
}

TEST(NumberPrefix, ReadsTheLeadingNumber)
{
    struct Case
    {
        const char *text;
        std::optional<double> value;
    };
    // Worked reads: "\t3\n4" gives 34 because tabs and line feeds are skipped; "1.2.3" stops at
    // the second point and "1,5" at the comma; "2D2" takes D as an exponent; "&HFF" is hex 255 and
    // "&O17" octal 15; "1E-400" underflows to 0, but "1E309" overflows to no value. The long
    // fraction times 1E55 gives 100, so the exponent applies to the whole mantissa.
    const Case cases[] = {
        {"12abc", 12},
        {"-1.5", -1.5},
        {"+7", 7},
        {" - 2 . 5", -2.5},
        {"\t3\n4", 34},
        {".5", 0.5},
        {"1.2.3", 1.2},
        {"1,5", 1},
        {"1E3", 1000},
        {"1e-2", 0.01},
        {"2D2", 200},
        {"1E", 1},
        {"1E+", 1},
        {"&HFF", 255},
        {"&hffff", -1},
        {"&H10000", 65536},
        {"&O17", 15},
        {"&X1", 0},
        {"&H", 0},
        {"abc", 0},
        {"", 0},
        {"-", 0},
        {"\r5", 0}, // only blanks, tabs and line feeds are skipped
        {"1E308", 1e308},
        {"1E309", std::nullopt},
        {"1E99999999999", std::nullopt},
        {"1E-400", 0},
        {"0.00000000000000000000000000000000000000000000000000001E55", 100},
        {"&H1FFFFFFFF", std::nullopt},
    };
    for (const Case &c : cases) {
        const std::optional<double> read = NumberPrefix::read(QString::fromLatin1(c.text));
        // Presence is asserted first, so *read is dereferenced only when both sides hold a value.
        ASSERT_EQ(read.has_value(), c.value.has_value()) << c.text;
        if (c.value) {
            EXPECT_DOUBLE_EQ(*read, *c.value) << c.text;
        }
    }
    // A long run of digits is one number, too large for a double.
    EXPECT_FALSE(NumberPrefix::read(QString(400, QLatin1Char('9'))).has_value());
}

} // namespace
