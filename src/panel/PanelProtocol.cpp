#include "panel/PanelProtocol.h"

#include "core/QuotedRecordWriter.h"
#include "panel/BytePort.h"
#include "panel/NumberPrefix.h"

#include <QLocale>
#include <cmath>
#include <limits>

namespace {
const QString PortErrorText = QStringLiteral("COM Port Error!");
}

PanelProtocol::PanelProtocol(QObject *parent) : QObject(parent)
{
    TimerCom.setSingleShot(true);
    TimerCom.setTimerType(Qt::PreciseTimer);
    TimerCom.setInterval(ReplyTimeout);
    connect(&TimerCom, &QTimer::timeout, this, &PanelProtocol::onTimerCom);
}

void PanelProtocol::setPort(BytePort *port)
{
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
    setText(QStringLiteral("Comm..."));
    if (n < 1 || n > 4)
        return;
    const QByteArray request = ID.toLatin1() + QByteArrayLiteral("V0") + char('0' + n) + '\r';
    if (!m_port || !m_port->isOpen()) {
        reportPortError(m_portProblem.isEmpty() ? QStringLiteral("The port is not open.")
                                                : m_portProblem);
        return;
    }
    if (!m_port->write(request)) {
        reportPortError(QStringLiteral("The port did not take the request."));
        return;
    }
    TimerCom.start();
}

void PanelProtocol::onReceive()
{
    char c = 0;
    while (m_port && m_port->bytesAvailable() > 0 && m_port->readChar(c)) {
        if (c == '\n')
            continue;
        if (c == '\r') {
            if (m_lineTooLong) {
                // Its length does not fit the line count: nothing is read from it.
                m_lineTooLong = false;
                RxBuffer.clear();
                setText(QStringLiteral("???"));
            } else if (!RxBuffer.isEmpty()) {
                const QString line = RxBuffer;
                RxBuffer.clear();
                HandleReply(line);
            }
            continue;
        }
        if (RxBuffer.size() < MaxLineLength)
            RxBuffer += QChar::fromLatin1(c);
        else
            m_lineTooLong = true;
    }
}

void PanelProtocol::HandleReply(const QString &line)
{
    const qsizetype length = line.size();
    if (length > MaxLineLength) {
        setText(QStringLiteral("???"));
        return;
    }
    if (length > 1) {
        TimerCom.stop();
        setStatus(QStringLiteral("Waiting for comm..."), PanelStatus::Receiving, {});
    }

    const qsizetype prefixLength = ID.isEmpty() ? 4 : 5;
    const QString prefix = line.left(prefixLength);
    int k = 0;
    for (int n = 1; n <= 4 && k == 0; ++n) {
        if (prefix == ID + QStringLiteral("V0%1=").arg(n))
            k = n;
    }
    if (k == 0)
        return;

    const std::optional<double> value = NumberPrefix::read(QStringView(line).mid(prefixLength));
    if (!value || std::fabs(*value) > double(std::numeric_limits<float>::max())) {
        setText(QStringLiteral("???"));
        return;
    }
    Temp[k - 1] = float(*value);
    emit valueStored(k, formatValue(Temp[k - 1]));
    if (k == 4)
        emit readingComplete();
}

void PanelProtocol::onTimerCom()
{
    TimerCom.stop();
    setStatus(QStringLiteral("CommError: No response!!!"), PanelStatus::NoResponse, {});
}

void PanelProtocol::setBackground(PanelStatus::Rgb background)
{
    setStatus(m_status.text, background, m_status.toolTip);
}

void PanelProtocol::reportPortError(const QString &reason)
{
    // Kept so that every later request can say why the port is closed.
    m_portProblem = reason;
    TimerCom.stop();
    setStatus(PortErrorText, PanelStatus::PortError, reason);
}

QString PanelProtocol::formatValue(float value)
{
    // The shortest text that reads back as the same single value, with the
    // running locale's decimal separator: 23.5, -1.5, 1E+20.
    QString text = QuotedRecordWriter::formatSingle(value);
    const QString point = QLocale().decimalPoint();
    if (point != QStringLiteral("."))
        text.replace(QLatin1Char('.'), point);
    return text;
}

void PanelProtocol::reportOutcome(const QString &text, PanelStatus::Rgb background,
                                  const QString &reason)
{
    setStatus(text, background, reason);
}

void PanelProtocol::setHeldProblem(Held kind, const QString &text, const QString &reason)
{
    m_held.insert(kind, {text, reason});
    emit statusChanged(shownStatus());
}

void PanelProtocol::clearHeldProblem(Held kind)
{
    if (m_held.remove(kind) > 0)
        emit statusChanged(shownStatus());
}

PanelStatus PanelProtocol::shownStatus() const
{
    if (m_held.isEmpty())
        return m_status;
    PanelStatus shown = m_status;
    shown.background = PanelStatus::PortError;
    for (const HeldProblem &problem : m_held) {
        shown.text += QStringLiteral("  |  ") + problem.text;
        if (!shown.toolTip.isEmpty())
            shown.toolTip += QLatin1Char('\n');
        shown.toolTip += problem.reason;
    }
    return shown;
}

void PanelProtocol::setStatus(const QString &text, PanelStatus::Rgb background,
                              const QString &toolTip)
{
    const PanelStatus next{text, background, toolTip};
    if (next == m_status)
        return;
    m_status = next;
    emit statusChanged(shownStatus());
}

void PanelProtocol::setText(const QString &text)
{
    setStatus(text, m_status.background, m_status.toolTip);
}
