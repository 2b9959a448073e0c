#pragma once

#include "panel/BytePort.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <array>
#include <chrono>

class StatusLine;

// The question/answer exchange with the panel: sends "V01".."V04" with the
// panel's address, assembles the reply lines, stores the values and writes
// the exchange's state on the status line. Needs only a byte port, no window.
class PanelProtocol : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds ReplyTimeout{3000};
    // Longest reply line taken as a line; a longer one is answered with "???"
    // and the characters past this are not kept.
    static constexpr qsizetype MaxLineLength = 32767;

    explicit PanelProtocol(StatusLine &statusLine, QObject *parent = nullptr);

    // The port is not owned; its received and lost signals drive this object.
    void setPort(BytePort *port);
    BytePort *port() const { return m_port; }

    // Address prefix of requests and replies (empty for none).
    const QString &ID() const { return m_ID; }
    void setID(const QString &id) { m_ID = id; }
    // The last value stored for V01..V04, 0 until a reply comes.
    const std::array<float, 4> &Temp() const { return m_Temp; }
    void setTemp(const std::array<float, 4> &temp) { m_Temp = temp; }
    // The reply line being assembled.
    const QString &RxBuffer() const { return m_RxBuffer; }
    // Reply timeout, one-shot; armed by each request (a new request restarts
    // the count, so the timeout always refers to the latest one).
    const QTimer &TimerCom() const { return m_TimerCom; }
    // The value asked for and not answered yet; 0 when none is.
    int awaiting() const { return m_awaiting; }
    // Replies that came without being asked for (stored and shown, but never
    // logged).
    qint64 unrequested() const { return m_unrequested; }

    // Request value n (1..4).
    void SendRequest(int n);
    // Takes every character waiting at the port.
    void onReceive();
    // One completed reply line (not empty).
    void HandleReply(const QString &line);
    // TimerCom expired.
    void onTimerCom();

    // "COM Port Error!" with the reason as tooltip.
    void reportPortError(const QString &reason);
    // The port opened: later requests no longer carry an old reason, and the
    // status line's tooltip no longer explains a failure that is over (its
    // text and colour stay until the next exchange).
    void clearPortProblem();

signals:
    // Value k (1..4) was stored; text is what its label shows.
    void valueStored(int k, const QString &text);
    // The V04 value that answers the V04 request was stored: the reading is
    // complete and goes to the log. At most once per request, so a device
    // that chatters cannot fill the day.
    void readingComplete();
    // Request k got no answer: timed out, replaced by the next request, or
    // the port could not send it. Value k is as old as its last reply.
    void unanswered(int k);
    // A value came that was not asked for; `count` so far.
    void unrequestedReply(qint64 count);

private:
    StatusLine &m_statusLine;
    QPointer<BytePort> m_port;
    QString m_ID;
    std::array<float, 4> m_Temp{};
    QString m_RxBuffer;
    QTimer m_TimerCom;
    QString m_portProblem;
    bool m_lineTooLong = false;
    int m_awaiting = 0;
    qint64 m_unrequested = 0;
};
