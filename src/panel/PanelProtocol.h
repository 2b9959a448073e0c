#pragma once

#include "panel/BytePort.h"
#include "panel/PanelStatus.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <array>
#include <chrono>

// The question/answer exchange with the panel: sends "V01".."V04" with the
// panel's address, assembles the reply lines, stores and shows the values and
// keeps the status line. Needs only a byte port, no window.
class PanelProtocol : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds ReplyTimeout{3000};
    // Longest reply line taken as a line; a longer one is answered with "???"
    // and the characters past this are not kept.
    static constexpr qsizetype MaxLineLength = 32767;

    explicit PanelProtocol(QObject *parent = nullptr);

    // The port is not owned; its received and lost signals drive this object.
    void setPort(BytePort *port);
    BytePort *port() const { return m_port; }

    // Address prefix of requests and replies (one character, or empty).
    QString ID;
    // The last value stored for V01..V04, 0 until a reply comes.
    std::array<float, 4> Temp{};
    // The reply line being assembled.
    QString RxBuffer;
    // Reply timeout, one-shot; armed by each request (a new request restarts
    // the count, so the timeout always refers to the latest one).
    QTimer TimerCom;

    // Request value n (1..4).
    void SendRequest(int n);
    // Takes every character waiting at the port.
    void onReceive();
    // One completed reply line (not empty).
    void HandleReply(const QString &line);
    // TimerCom expired.
    void onTimerCom();

    const PanelStatus &status() const { return m_status; }
    void setBackground(PanelStatus::Rgb background);
    // "COM Port Error!" with the reason as tooltip.
    void reportPortError(const QString &reason);
    // The port opened: later requests no longer carry an old reason, and the
    // status line's tooltip no longer explains a failure that is over (its
    // text and colour stay until the next exchange).
    void clearPortProblem()
    {
        m_portProblem.clear();
        setStatus(m_status.text, m_status.background, {});
    }
    // Any other outcome the operator should see (a print done or failed).
    void reportOutcome(const QString &text, PanelStatus::Rgb background, const QString &reason);

    // Problems that outlast one exchange (a log that cannot be written, panel
    // settings that could not be saved) stay on the status line, after
    // whatever the exchange shows, until they are cleared.
    enum class Held
    {
        Log,
        PanelSettings
    };
    void setHeldProblem(Held kind, const QString &text, const QString &reason);
    void clearHeldProblem(Held kind);
    bool hasHeldProblem(Held kind) const { return m_held.contains(kind); }

    // What the status line shows: the exchange's status, with a pending log
    // problem added.
    PanelStatus shownStatus() const;

    // The label text for a value: general number format of the running locale.
    static QString formatValue(float value);

signals:
    void statusChanged(const PanelStatus &status);
    // Value k (1..4) was stored; text is what its label shows.
    void valueStored(int k, const QString &text);
    // A V04 value was stored: the reading is complete and goes to the log.
    void readingComplete();

private:
    void setStatus(const QString &text, PanelStatus::Rgb background, const QString &toolTip);
    void setText(const QString &text);

    QPointer<BytePort> m_port;
    PanelStatus m_status;
    QString m_portProblem;
    struct HeldProblem
    {
        QString text;
        QString reason;
    };
    QMap<Held, HeldProblem> m_held;
    bool m_lineTooLong = false;
};
