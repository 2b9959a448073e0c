/*
 * Turns requests for values 1 to 4 into lines on the port and turns the panel's reply lines back
 * into stored values. SendRequest writes one request at a time, remembers it in m_awaiting and
 * starts the reply timer. onReceive assembles the port's characters into lines and passes each to
 * HandleReply, which stops the timer, stores the value and clears m_awaiting. A timeout, a closed
 * port or a failed write reports the request through unanswered. When value 4 arrives as
 * requested, the whole reading is announced. Port problems are kept so that later requests can
 * repeat them.
 */
#include "panel/PanelProtocol.h"

#include "core/InvariantNumber.h"
#include "core/StatusLine.h"
#include "panel/BytePort.h"
#include "panel/NumberPrefix.h"
#include "panel/ValueText.h"

#include <utility>

namespace {
const QString PortErrorText = QStringLiteral("COM Port Error!");
}

PanelProtocol::PanelProtocol(StatusLine &statusLine, QObject *parent)
    : QObject(parent), m_statusLine(statusLine)
{
    m_TimerCom.setSingleShot(true);
    m_TimerCom.setTimerType(Qt::PreciseTimer);
    m_TimerCom.setInterval(ReplyTimeout);
    connect(&m_TimerCom, &QTimer::timeout, this, &PanelProtocol::onTimerCom);
}

void PanelProtocol::setPort(BytePort *port)
{
    // Only one port at a time may feed this object, so the old one's signals are cut before the
    // new one is connected.
    if (m_port)
        disconnect(m_port, nullptr, this, nullptr);
    m_port = port;
    if (!m_port)
        return;
    connect(m_port, &BytePort::received, this, &PanelProtocol::onReceive);
    connect(m_port, &BytePort::lost, this, &PanelProtocol::reportPortError);
}

void PanelProtocol::SendRequest(int n)
{
    m_statusLine.setText(QStringLiteral("Comm..."));
    // The status text is set before this check, so even a rejected n shows "Comm...".
    if (n < 1 || n > 4)
        return;
    // Only one request is outstanding: a new one gives up on the previous, which is reported
    // unanswered.
    if (m_awaiting != 0)
        emit unanswered(std::exchange(m_awaiting, 0));
    // For example, ID "01" and n 2 give "01V02\r".
    const QByteArray request = m_ID.toLatin1() + QByteArrayLiteral("V0") + char('0' + n) + '\r';
    if (!m_port || !m_port->isOpen()) {
        reportPortError(m_portProblem.isEmpty() ? QStringLiteral("The port is not open.")
                                                : m_portProblem);
        emit unanswered(n);
        return;
    }
    if (!m_port->write(request)) {
        reportPortError(QStringLiteral("The port did not take the request."));
        emit unanswered(n);
        return;
    }
    // m_awaiting is set only after a successful write, so a failed request leaves nothing to time
    // out.
    m_awaiting = n;
    m_TimerCom.start();
}

void PanelProtocol::onReceive()
{
    char c = 0;
    // A '\n' is skipped and a '\r' ends a line; an empty line is dropped without a word.
    while (m_port && m_port->bytesAvailable() > 0 && m_port->readChar(c)) {
        if (c == '\n')
            continue;
        if (c == '\r') {
            if (m_lineTooLong) {
                // Its length does not fit the line count: nothing is read from it.
                m_lineTooLong = false;
                m_RxBuffer.clear();
                m_statusLine.setText(QStringLiteral("???"));
            } else if (!m_RxBuffer.isEmpty()) {
                const QString line = m_RxBuffer;
                m_RxBuffer.clear();
                HandleReply(line);
            }
            continue;
        }
        // Characters past MaxLineLength are discarded, and the line is flagged so that its '\r'
        // throws it away whole.
        if (m_RxBuffer.size() < MaxLineLength)
            m_RxBuffer += QChar::fromLatin1(c);
        else
            m_lineTooLong = true;
    }
}

void PanelProtocol::HandleReply(const QString &line)
{
    const qsizetype length = line.size();
    if (length > MaxLineLength) {
        m_statusLine.setText(QStringLiteral("???"));
        return;
    }
    // Any reply longer than one character stops the timer, even one that names no value.
    if (length > 1) {
        m_TimerCom.stop();
        m_statusLine.set(QStringLiteral("Waiting for comm..."), PanelStatus::Receiving, {});
    }

    // The reply repeats the whole address the request carried, however long.
    const qsizetype prefixLength = m_ID.size() + 4;
    // With ID "01", the line "01V03=21.5" gives the prefix "01V03=", so k is 3 and "21.5" is read
    // as the value.
    const QString prefix = line.left(prefixLength);
    int k = 0;
    for (int n = 1; n <= 4 && k == 0; ++n) {
        if (prefix == m_ID + QStringLiteral("V0%1=").arg(n))
            k = n;
    }
    if (k == 0)
        return;

    const std::optional<double> value = NumberPrefix::read(QStringView(line).mid(prefixLength));
    const std::optional<float> reading = value ? InvariantNumber::toFloat(*value) : std::nullopt;
    if (!reading) {
        m_statusLine.setText(QStringLiteral("???"));
        return;
    }
    float &temp = m_Temp[size_t(k - 1)];
    temp = *reading;
    // A reply for a value other than the awaited one is still stored and shown, but it is counted
    // as unrequested.
    const bool requested = k == m_awaiting;
    if (requested)
        m_awaiting = 0;
    else
        emit unrequestedReply(++m_unrequested);
    emit valueStored(k, ValueText::format(temp));
    // Only a requested value 4 closes the reading, so the log gets one record per cycle.
    if (k == 4 && requested)
        emit readingComplete();
}

void PanelProtocol::onTimerCom()
{
    m_TimerCom.stop();
    // A reply that comes late in the cycle still answers the request.
    if (m_awaiting != 0)
        emit unanswered(m_awaiting);
    // The tooltip gives ReplyTimeout in seconds; 1500 ms reads "1.5 s".
    m_statusLine.set(QStringLiteral("CommError: No response!!!"), PanelStatus::NoResponse,
                     QStringLiteral("The panel did not answer within %1 s: check the cable, the "
                                    "baud rate and the panel's address (ID).")
                         .arg(double(ReplyTimeout.count()) / 1000.0));
}

void PanelProtocol::reportPortError(const QString &reason)
{
    // Kept so that every later request can say why the port is closed.
    m_portProblem = reason;
    m_TimerCom.stop();
    // Whatever was asked can no longer be answered.
    if (m_awaiting != 0)
        emit unanswered(std::exchange(m_awaiting, 0));
    m_statusLine.set(PortErrorText, PanelStatus::PortError, reason);
}

void PanelProtocol::clearPortProblem()
{
    m_portProblem.clear();
    // The port works again: an error shown from before must not wait for the
    // next request, up to a whole sampling period, to go away.
    if (m_statusLine.status().text == PortErrorText) {
        const PanelStatus fresh;
        m_statusLine.set(fresh.text, fresh.background, {});
        return;
    }
    // Any other status text stays, losing only its tooltip.
    m_statusLine.clearToolTip();
}
