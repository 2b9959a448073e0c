#include "panel/PanelLink.h"

#include "core/Clock.h"
#include "core/ClockFormats.h"
#include "core/PanelSettingsFile.h"
#include "core/SettingsFileReader.h"
#include "core/SinceText.h"
#include "core/Waiter.h"
#include "panel/BytePort.h"
#include "panel/PortNames.h"
#include "panel/ValueText.h"

#include <QFileInfo>

PanelLink::PanelLink(const AppContext &context, StatusLine &statusLine, const PortFactory &makePort,
                     QObject *parent)
    : QObject(parent), m_context(context), m_statusLine(statusLine), m_log(context.paths)
{
    if (makePort)
        m_port = makePort();
    m_protocol.setPort(m_port.get());
    connect(&m_protocol, &PanelProtocol::readingComplete, this, &PanelLink::WriteLog);
    // After the protocol has shown the port error: the reason gains its time.
    if (m_port)
        connect(m_port.get(), &BytePort::lost, this, &PanelLink::portFailed);
    connect(&m_protocol, &PanelProtocol::valueStored, this, [this](int k) {
        if (k == 1)
            m_firstStart = false;
        m_givenThisCycle[size_t(k - 1)] = true;
        m_lastReading[size_t(k - 1)] = m_context.clock.now();
        emit valueState(k, false, ClockFormats::hhmm(m_lastReading[size_t(k - 1)]));
    });
    connect(&m_protocol, &PanelProtocol::unanswered, this, &PanelLink::markStale);
    connect(&m_protocol, &PanelProtocol::unanswered, this, [this](int k) {
        if (k == 1)
            wantPorts();
    });
    connect(&m_protocol, &PanelProtocol::unrequestedReply, this, [this](qint64 count) {
        m_statusLine.setDetail(
            UnrequestedDetail,
            QStringLiteral("Unrequested replies: %1 (shown, not logged)").arg(count));
    });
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
    // Any entry under the file's name counts: only a start that has never
    // saved panel settings offers the list of ports.
    const QFileInfo file(PanelIniPath());
    m_firstStart = !file.exists() && !file.isSymLink();
    PanelSettings read;
    const Outcome loaded = PanelSettingsFile::load(PanelIniPath(), read);
    m_statusLine.setDetail(SettingsFileDetail,
                           SettingsFileReader::notUsedNote(PanelIniPath(), loaded));
    apply(read);
    if (!OpenPort())
        wantPorts();
}

void PanelLink::wantPorts()
{
    if (!m_firstStart)
        return;
    m_firstStart = false;
    emit portsWanted();
}

void PanelLink::apply(const PanelSettings &settings)
{
    m_settings = settings;
    // Settings loaded or saved take whatever device the name leads to now.
    m_inUse.clear();
    m_movedFrom.clear();
    m_protocol.setID(m_settings.ID);
    emit settingsShown(m_settings);
    m_statusLine.setBackground(PanelStatus::Loaded);
}

bool PanelLink::OpenPort()
{
    // Ticks and received characters are handled during the wait; a request
    // that falls into it finds the port closed and says so.
    m_context.waiter.wait(OpenDelay);
    return openNow();
}

bool PanelLink::openNow(const QString &why)
{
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
            const QString device = m_port->device();
            if (!m_inUse.isEmpty() && device != m_inUse) {
                m_movedFrom = m_inUse;
                m_movedAt = m_context.clock.now();
            }
            m_inUse = device;
            m_failingSince = QDateTime();
            m_protocol.clearPortProblem();
            showPort();
            return true;
        }
        reason = opened.reason;
    }
    portFailed(why.isEmpty() ? reason : why + QLatin1Char('\n') + reason);
    return false;
}

void PanelLink::portFailed(const QString &reason)
{
    if (!m_failingSince.isValid())
        m_failingSince = m_context.clock.now();
    showPort();
    m_protocol.reportPortError(reason +
                               QStringLiteral("\nFailing since %1.")
                                   .arg(SinceText::since(m_failingSince, m_context.clock.now())));
}

QString PanelLink::portName() const
{
    const PortNames::Choice port = PortNames::portText(m_settings.Com);
    if (!port.ok())
        return QStringLiteral("COM %1").arg(m_settings.Com.trimmed());
    return port.value.startsWith(QLatin1Char('/')) ? port.value
                                                   : QStringLiteral("COM") + port.value;
}

void PanelLink::showPort()
{
    const bool open = m_port && m_port->isOpen();
    QString text = open ? QStringLiteral("%1 = %2").arg(portName(), m_port->device())
                        : QStringLiteral("%1: not open").arg(portName());
    if (!m_movedFrom.isEmpty())
        text +=
            QStringLiteral("\n%1 was %2 until %3.")
                .arg(portName(), m_movedFrom, SinceText::since(m_movedAt, m_context.clock.now()));
    m_statusLine.setDetail(PortDetail, text);
}

void PanelLink::SendRequest(int n)
{
    if (n == 1) {
        m_givenThisCycle = {};
        m_recordedThisCycle = false;
        mendPort();
    }
    m_protocol.SendRequest(n);
}

void PanelLink::mendPort()
{
    const QString com = PortNames::portText(m_settings.Com).value;
    if (!m_port || com.isEmpty() || m_inUse.isEmpty()) {
        if (!m_port || !m_port->isOpen())
            openNow();
        return;
    }
    const QString now = m_port->deviceFor(com);
    if (now == m_inUse) {
        if (!m_port->isOpen())
            openNow();
        return;
    }
    // The name leads elsewhere than the device in use. When that device has
    // gone, a number that now finds only a built-in port (the computer's
    // own /dev/ttyS0) finds no panel anyone chose, and a panel silent there
    // would send the operator to the cable and the baud rate: the adapter is
    // unplugged until it is back, or the operator's link or saved settings
    // say otherwise.
    const auto end = [](const QString &shown) {
        const qsizetype arrow = shown.lastIndexOf(QStringLiteral(" -> "));
        return arrow < 0 ? shown : shown.mid(arrow + 4);
    };
    if (m_port->deviceGone()) {
        const QString gone = QStringLiteral("The adapter behind %1 is unplugged: %2 is gone.")
                                 .arg(portName(), end(m_inUse));
        if (now.isEmpty()) {
            m_port->close();
            openNow(gone);
            return;
        }
        if (m_port->fallsBack(com)) {
            m_port->close();
            portFailed(gone + QStringLiteral(" %1 would now mean %2, which is not used in its "
                                             "place: plug the adapter in again, or choose the "
                                             "port in Settings / Panel1 and Save-Close.")
                                  .arg(portName(), now));
            return;
        }
    }
    // The adapter came back under its link, or the link was made or
    // re-pointed (the old device may still be there, silent or not): the
    // operator's link says which device is the panel.
    m_port->close();
    openNow();
}

PanelLink::CycleOutcome PanelLink::cycleOutcome() const
{
    return {m_protocol.Temp(), m_givenThisCycle,
            !m_port || !m_port->isOpen() || m_failingSince.isValid(), m_recordedThisCycle};
}

void PanelLink::setSamplingStopped(bool stopped)
{
    if (!stopped)
        return;
    for (int k = 1; k <= 4; ++k)
        markStale(k);
}

void PanelLink::markStale(int k)
{
    if (k < 1 || k > 4)
        return;
    const QDateTime &last = m_lastReading[size_t(k - 1)];
    emit valueState(k, true, last.isValid() ? ClockFormats::hhmm(last) : QString());
}

QString PanelLink::portInUse(const QString &com) const
{
    if (!m_port || !m_port->isOpen())
        return {};
    const PortNames::Choice text = PortNames::portText(com);
    if (!text.ok())
        return {};
    // Either side may be named through links; the device at their end decides.
    auto end = [](const QString &shown) {
        const qsizetype arrow = shown.lastIndexOf(QStringLiteral(" -> "));
        return arrow < 0 ? shown : shown.mid(arrow + 4);
    };
    const QString device = m_port->device();
    if (end(m_port->deviceFor(text.value)) != end(device))
        return {};
    const QDateTime &last = m_lastReading[0];
    return QStringLiteral("%1 is the port this logger reads; not asked again, so that no reading "
                          "is lost. Its last V01: %2.")
        .arg(device, last.isValid() ? QStringLiteral("%1 at %2")
                                          .arg(ValueText::format(m_protocol.Temp()[0]),
                                               ClockFormats::hhmm(last))
                                    : QStringLiteral("none yet"));
}

void PanelLink::SaveClose(const PanelSettings &edited)
{
    m_firstStart = false;
    const Outcome saved = PanelSettingsFile::save(PanelIniPath(), edited);
    emit editorClosed();
    if (m_port && m_port->isOpen())
        m_port->close();
    if (saved.ok) {
        m_statusLine.clearHeldProblem(SettingsProblem);
        load();
        emit settingsSaved();
        return;
    }
    // The file keeps its old record; the port runs on what was typed, and the
    // operator is told that it will not survive a restart.
    apply(edited);
    const bool opened = OpenPort();
    const QString where = QStringLiteral("%1: %2").arg(PanelIniPath(), saved.reason);
    m_statusLine.setHeldProblem(
        SettingsProblem, QStringLiteral("Panel settings not saved! ") + saved.reason,
        opened ? where : where + QLatin1Char('\n') + m_statusLine.status().toolTip);
    emit settingsSaved();
}

void PanelLink::WriteLog()
{
    const DailyLog::Reading taken{m_context.clock.now(), m_protocol.Temp(), m_givenThisCycle};
    const DailyLog::Result result = m_log.WriteLog(taken.temp, taken.when, taken.given);
    m_recordedThisCycle = true;
    emit readingTaken(taken);
    emit logWritten(result.folder, result.filePath);
    for (const DailyLog::Reading &reading : result.onDisk)
        emit readingOnDisk(reading);
    if (!result.setAside.isEmpty())
        m_statusLine.setDetail(SetAsideDetail, result.setAside);
    if (result.written.ok) {
        m_statusLine.clearHeldProblem(LogProblem);
        return;
    }
    QString text = QStringLiteral("Log not written! ") + result.written.reason;
    if (result.kept > 0)
        text += QStringLiteral(" (%1 kept)").arg(result.kept);
    QString reason = result.filePath + QStringLiteral(": ") + result.written.reason;
    if (result.dropped > 0)
        reason += QStringLiteral("\n%1 earlier records were lost.").arg(result.dropped);
    m_statusLine.setHeldProblem(LogProblem, text, reason);
}
