#include "panel/PanelLink.h"

#include "core/Clock.h"
#include "core/Waiter.h"
#include "panel/BytePort.h"
#include "panel/PanelSettingsFile.h"
#include "panel/PortNames.h"

PanelLink::PanelLink(const AppContext &context, const PortFactory &makePort, QObject *parent)
    : QObject(parent), m_context(context), m_log(context.paths)
{
    if (makePort)
        m_port = makePort();
    m_protocol.setPort(m_port.get());
    connect(&m_protocol, &PanelProtocol::readingComplete, this, &PanelLink::WriteLog);
}

PanelLink::~PanelLink()
{
    // The protocol outlives nothing it points at.
    m_protocol.setPort(nullptr);
}

QString PanelLink::PanelIniPath() const
{
    return m_context.paths.windowIniPath(QStringLiteral("Panel1"));
}

void PanelLink::load()
{
    PanelSettings read;
    PanelSettingsFile::load(PanelIniPath(), read);
    apply(read);
    OpenPort();
}

void PanelLink::apply(const PanelSettings &settings)
{
    m_settings = settings;
    m_protocol.setID(m_settings.ID);
    emit settingsShown(m_settings);
    m_statusLine.setBackground(PanelStatus::Loaded);
}

bool PanelLink::OpenPort()
{
    // Ticks and received characters are handled during the wait; a request
    // that falls into it finds the port closed and says so.
    m_context.waiter.wait(OpenDelay);

    QString reason;
    const PortNames::Choice port = PortNames::portText(m_settings.Com);
    if (!port.ok())
        reason = port.reason;
    else if (!PortNames::baudRate(m_settings.Baud))
        reason = PortNames::unusableBaud(m_settings.Baud);
    else if (!m_port)
        reason = QStringLiteral("This program has no serial port to open.");
    else {
        const Outcome opened = m_port->open(port.value, m_settings.Baud.trimmed());
        if (opened.ok) {
            m_protocol.clearPortProblem();
            return true;
        }
        reason = opened.reason;
    }
    m_protocol.reportPortError(reason);
    return false;
}

void PanelLink::SaveClose(const PanelSettings &edited)
{
    const Outcome saved = PanelSettingsFile::save(PanelIniPath(), edited);
    emit editorClosed();
    if (m_port && m_port->isOpen())
        m_port->close();
    if (saved.ok) {
        m_statusLine.clearHeldProblem(StatusLine::Held::PanelSettings);
        load();
        return;
    }
    // The file keeps its old record; the port runs on what was typed, and the
    // operator is told that it will not survive a restart.
    apply(edited);
    const bool opened = OpenPort();
    const QString where = QStringLiteral("%1: %2").arg(PanelIniPath(), saved.reason);
    m_statusLine.setHeldProblem(StatusLine::Held::PanelSettings,
                                QStringLiteral("Panel settings not saved! ") + saved.reason,
                                opened ? where
                                       : where + QLatin1Char('\n') + m_statusLine.status().toolTip);
}

void PanelLink::WriteLog()
{
    const DailyLog::Result result = m_log.WriteLog(m_protocol.Temp(), m_context.clock.now());
    emit logWritten(result.folder, result.filePath);
    if (result.written.ok) {
        m_statusLine.clearHeldProblem(StatusLine::Held::Log);
        return;
    }
    QString text = QStringLiteral("Log not written! ") + result.written.reason;
    if (result.kept > 0)
        text += QStringLiteral(" (%1 kept)").arg(result.kept);
    QString reason = result.filePath + QStringLiteral(": ") + result.written.reason;
    if (result.dropped > 0)
        reason += QStringLiteral("\n%1 earlier records were lost.").arg(result.dropped);
    m_statusLine.setHeldProblem(StatusLine::Held::Log, text, reason);
}
