// Feeds arbitrary reply streams to the panel protocol over an in-memory port,
// interleaved with requests, reply timeouts and a port that goes away and
// comes back, as a serial line does. The input is a string of steps:
//
//   byte 0         the panel's address: 0 for none, else that character
//   0x00..0x7F  n  n bytes that follow arrive as one receive event
//   0xF5           the next byte, 128 * (the byte after it + 1) times, arrives
//                  in receive events of 1024 bytes: up to one more than the
//                  longest line kept. It takes long, so it is a rare step and
//                  only the first one of an input counts.
//   0x80..0xFF  c  any other: by (c - 0x80) % 11, 0..7 request that value
//                  number (only 1..4 are values), 8 the reply timeout expires
//                  (when armed), 9 the port goes away, 10 the port opens again
//
// After every step: the line being assembled is within MaxLineLength and
// holds no line end, every stored value is finite, a request on the open port
// sends exactly the address, "V0n" and CR, each stored value is reported
// with its own text, and a reading completes only with a V04 value. A second
// protocol gets the same bytes one per receive event (a long run in pieces of
// 1000): how the line splits a reply must not change what is stored.
#include "core/StatusLine.h"
#include "panel/PanelProtocol.h"
#include "panel/ValueText.h"
#include "support/FakeBytePort.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// One protocol on its own port, with what it reported.
struct Link
{
    explicit Link(const QString &id)
    {
        port.open(QStringLiteral("1"), QStringLiteral("9600"));
        protocol.setID(id);
        protocol.setPort(&port);
        QObject::connect(&protocol, &PanelProtocol::valueStored,
                         [this](int k, const QString &text) {
                             check(k >= 1 && k <= 4);
                             check(text == ValueText::format(protocol.Temp()[size_t(k - 1)]));
                             stored.push_back(k);
                         });
        QObject::connect(&protocol, &PanelProtocol::readingComplete, [this] {
            check(!stored.empty() && stored.back() == 4);
            ++complete;
        });
    }

    void request(int n)
    {
        protocol.SendRequest(n);
        const QByteArray written = port.takeWritten();
        if (n >= 1 && n <= 4 && port.isOpen())
            check(written == protocol.ID().toLatin1() + "V0" + char('0' + n) + '\r');
        else
            check(written.isEmpty());
    }

    void timeout()
    {
        if (protocol.TimerCom().isActive())
            protocol.onTimerCom();
    }

    void lose() { port.lose(QStringLiteral("The device went away.")); }

    void reopen()
    {
        port.open(QStringLiteral("1"), QStringLiteral("9600"));
        protocol.clearPortProblem();
    }

    void checkState() const
    {
        const QString &line = protocol.RxBuffer();
        check(line.size() <= PanelProtocol::MaxLineLength);
        check(!line.contains(QLatin1Char('\r')) && !line.contains(QLatin1Char('\n')));
        for (float value : protocol.Temp())
            check(std::isfinite(value));
    }

    StatusLine status;
    FakeBytePort port;
    PanelProtocol protocol{status};
    std::vector<int> stored;
    int complete = 0;
};

void checkSame(const Link &a, const Link &b)
{
    a.checkState();
    b.checkState();
    check(a.protocol.RxBuffer() == b.protocol.RxBuffer());
    for (size_t k = 0; k < 4; ++k) {
        const float x = a.protocol.Temp()[k];
        const float y = b.protocol.Temp()[k];
        check(x == y || (std::isnan(x) && std::isnan(y)));
    }
    check(a.stored == b.stored);
    check(a.complete == b.complete);
    check(a.protocol.TimerCom().isActive() == b.protocol.TimerCom().isActive());
}

} // namespace

// Requests arm a QTimer, which wants an application object in the thread.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QString id = data[0] ? QString(QChar::fromLatin1(char(data[0]))) : QString();
    Link chunked(id);
    Link bytewise(id);
    constexpr uint8_t RunStep = 0xF5;
    int runs = 0;

    for (size_t i = 1; i < size;) {
        const uint8_t step = data[i++];
        if (step < 0x80) {
            const size_t n = std::min<size_t>(step, size - i);
            const QByteArray bytes(reinterpret_cast<const char *>(data + i), qsizetype(n));
            i += n;
            chunked.port.feed(bytes);
            for (char c : bytes)
                bytewise.port.feed(QByteArray(1, c));
        } else if (step == RunStep) {
            const char c = i < size ? char(data[i++]) : 'x';
            const qsizetype repeat = 128 * ((i < size ? data[i++] : 0) + 1);
            if (++runs > 1)
                continue;
            const QByteArray run(repeat, c);
            for (qsizetype at = 0; at < repeat; at += 1024)
                chunked.port.feed(run.mid(at, 1024));
            for (qsizetype at = 0; at < repeat; at += 1000)
                bytewise.port.feed(run.mid(at, 1000));
        } else {
            const int action = (step - 0x80) % 11;
            for (Link *link : {&chunked, &bytewise}) {
                if (action <= 7)
                    link->request(action);
                else if (action == 8)
                    link->timeout();
                else if (action == 9)
                    link->lose();
                else
                    link->reopen();
            }
        }
        checkSame(chunked, bytewise);
    }
    return 0;
}
