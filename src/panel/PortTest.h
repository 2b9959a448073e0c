#pragma once

#include "core/StatusLine.h"
#include "panel/BytePort.h"
#include "panel/PanelProtocol.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>

// The editor's "Test": asks a port, on a port of its own, for the panel's
// V01 once and says what came back, or why nothing did. It never waits: it
// says so through finished(), at the latest after the reply timeout. Its
// exchange goes to a status line of its own, so the logger's status line
// shows only the logger's port.
class PortTest : public QObject
{
    Q_OBJECT
public:
    explicit PortTest(PortFactory makePort, QObject *parent = nullptr);
    ~PortTest() override;

    // Opens `com` at `baud` and sends V01 with the address `id`. A test still
    // running is given up first, without a word.
    void start(const QString &com, const QString &baud, const QString &id);
    bool running() const { return m_port != nullptr; }

signals:
    // `answered` when the panel replied; `text` is the reply or the reason.
    void finished(bool answered, const QString &text);

private:
    void finish(bool answered, const QString &text);
    void timedOut();

    PortFactory m_makePort;
    StatusLine m_statusLine;
    PanelProtocol m_protocol{m_statusLine};
    std::unique_ptr<BytePort> m_port;
    QTimer m_deadline;
    QString m_device;
    QString m_request;
    // Characters came that made no reply: a wrong rate or address.
    bool m_heardSomething = false;
};
