/*
 * Runs one V01 exchange on a port the factory makes fresh for each test, with a protocol and a
 * status line of its own. start() silently drops any earlier test, opens the port and sends the
 * request. A test that opened its port ends through finish(), triggered by the first V01 value
 * stored, the port's lost signal, a failed send or the deadline. finish() gives up the port, so a
 * null port means no test is running.
 */
#include "panel/PortTest.h"

#include "panel/PortNames.h"

PortTest::PortTest(PortFactory makePort, QObject *parent)
    : QObject(parent), m_makePort(std::move(makePort))
{
    m_deadline.setSingleShot(true);
    m_deadline.setInterval(PanelProtocol::ReplyTimeout);
    connect(&m_deadline, &QTimer::timeout, this, &PortTest::timedOut);
    connect(&m_protocol, &PanelProtocol::valueStored, this, [this](int k, const QString &text) {
        // Only value 1 ends the test; other values the port sends do not.
        if (k == 1)
            finish(true, QStringLiteral("%1=%2 from %3").arg(m_request, text, m_device));
    });
}

PortTest::~PortTest()
{
    m_protocol.setPort(nullptr);
}

void PortTest::start(const QString &com, const QString &baud, const QString &id)
{
    m_deadline.stop();
    // The earlier port is detached and destroyed without finish(), so no finished() is emitted for
    // the abandoned test.
    m_protocol.setPort(nullptr);
    m_port.reset();
    m_heardSomething = false;
    m_request = id + QStringLiteral("V01");

    const PortNames::Choice text = PortNames::portText(com);
    if (!text.ok()) {
        emit finished(false, text.reason);
        return;
    }
    if (!m_makePort) {
        emit finished(false, QStringLiteral("This program has no serial port to open."));
        return;
    }
    m_port = m_makePort();
    // Ahead of the protocol, which takes the characters: whether any came.
    connect(m_port.get(), &BytePort::received, this, [this] {
        if (m_port && m_port->bytesAvailable() > 0)
            m_heardSomething = true;
    });
    connect(m_port.get(), &BytePort::lost, this,
            [this](const QString &reason) { finish(false, reason); });
    const Outcome opened = m_port->open(text.value, baud.trimmed());
    if (!opened.ok) {
        finish(false, opened.reason);
        return;
    }
    // The device at the end of any links: the name the operator sees in the
    // list, and short enough for the line beside the fields.
    m_device = m_port->device().section(QStringLiteral(" -> "), -1);
    m_protocol.setID(id);
    m_protocol.setPort(m_port.get());
    m_deadline.start();
    m_protocol.SendRequest(1);
    // SendRequest() reports a port that could not send on the status line, not through a result,
    // so the test reads it back from there. m_port is checked first because the test may already
    // have ended.
    if (m_port && m_statusLine.status().background == PanelStatus::PortError)
        finish(false, m_statusLine.status().toolTip);
}

void PortTest::timedOut()
{
    if (!m_port)
        return;
    // m_heardSomething picks the advice: characters that formed no reply point at the rate or the
    // address rather than the cable. The 3000 ms timeout is shown as 3 s.
    finish(false,
           m_heardSomething
               ? QStringLiteral("%1 sent something, but no reply to %2 within %3 s: check the "
                                "baud rate and the panel's address (ID).")
                     .arg(m_device, m_request)
                     .arg(double(PanelProtocol::ReplyTimeout.count()) / 1000.0)
               : QStringLiteral("No reply to %1 from %2 within %3 s: check the cable, the baud "
                                "rate and the panel's address (ID).")
                     .arg(m_request, m_device)
                     .arg(double(PanelProtocol::ReplyTimeout.count()) / 1000.0));
}

void PortTest::finish(bool answered, const QString &text)
{
    // Guards against a second ending, for example the deadline firing after a reply has already
    // finished the test.
    if (!m_port)
        return;
    m_deadline.stop();
    m_protocol.setPort(nullptr);
    m_port->close();
    // The port may be the sender of what brought us here; it goes once that
    // has returned.
    m_port.release()->deleteLater();
    emit finished(answered, text);
}
