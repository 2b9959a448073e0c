/*
 * Readings and alarm events are stored in two disk outboxes on the caller's thread, and an
 * MqttLink running on the "mqtt" thread sends them to the broker. The event outbox lives in an
 * "alarms" subfolder of the readings' folder. start() opens both outboxes and creates the link
 * only when the settings have no problems, then connects the link's signals to the shown state.
 * Each publish call appends, nudges the link with a queued appended(), and refreshes the status
 * text. The destructor stops the link on its own thread before the thread ends and the link is
 * deleted.
 */
#include "mqtt/MqttPublisher.h"

#include "core/Clock.h"
#include "mqtt/MqttLink.h"
#include "mqtt/MqttOutbox.h"
#include "mqtt/NumberedMessage.h"

#include <QDir>
#include <mosquitto.h>

namespace {
// The client library is set up once for the whole program, before any
// thread uses it, and cleaned up at its end.
struct ClientLibrary
{
    ClientLibrary() { mosquitto_lib_init(); }
    ~ClientLibrary() { mosquitto_lib_cleanup(); }
};
void useClientLibrary()
{
    // A function-local static is built on the first call, even when threads race for it, and
    // destroyed at program exit.
    static ClientLibrary library;
}

const MqttOutbox::Words EventWords{QStringLiteral("alarm event outbox"),
                                   QStringLiteral("alarm event"), QStringLiteral("alarm events")};
} // namespace

MqttPublisher::MqttPublisher(MqttSettingsFile::Loaded settings, const QString &outboxFolder,
                             const Clock &clock, StatusReports &reports, QObject *parent,
                             qint64 capacity)
    : QObject(parent), m_settings(std::move(settings)), m_clock(clock), m_reports(reports),
      m_outbox(std::make_unique<MqttOutbox>(outboxFolder, capacity)),
      // Beside the readings' segments, which the readings' outbox alone
      // names; an outbox of earlier runs reads as it did.
      m_events(std::make_unique<MqttOutbox>(QDir(outboxFolder).filePath(QStringLiteral("alarms")),
                                            capacity, MqttOutbox::DefaultSegmentEntries,
                                            EventWords)),
      m_state(m_settings.settings.brokerText())
{
    useClientLibrary();
    m_thread.setObjectName(QStringLiteral("mqtt"));
    m_state.setSettingsProblems(m_settings.problems);
    m_state.setWarning(m_settings.warning);
}

MqttPublisher::~MqttPublisher()
{
    if (m_link) {
        // Blocking waits until stop() has run on the mqtt thread, and the link is deleted only
        // after that thread has finished, since the link lives on it.
        QMetaObject::invokeMethod(m_link, &MqttLink::stop, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
        delete m_link;
    }
}

void MqttPublisher::start()
{
    // A folder that cannot be written is told (showState), and still sent from.
    m_outbox->open();
    m_events->open();
    // With problems in the settings no link is made, but readings are still stored. The null check
    // means a second start() makes no second link.
    if (m_settings.problems.isEmpty() && !m_link) {
        m_link = new MqttLink(m_settings.settings, *m_outbox, *m_events);
        // Alarms published before start() are handed over here, because publishAlarms() only
        // forwards them to a link that exists.
        if (!m_alarms.isNull())
            m_link->setAlarms(m_alarms);
        // The link is moved before the thread starts, so its queued slots run on the mqtt thread
        // from the start.
        m_link->moveToThread(&m_thread);
        connect(m_link, &MqttLink::linkChanged, this, [this](int link, const QString &reason) {
            m_state.setLink(MqttState::Link(link), reason, m_clock.now());
            showState();
        });
        connect(m_link, &MqttLink::progressed, this, &MqttPublisher::showState);
        connect(m_link, &MqttLink::eventsRefused, this, [this](const QString &refusal) {
            m_state.setEventsRefused(refusal);
            showState();
        });
        m_thread.start();
        // Queued, so start() runs on the mqtt thread rather than here.
        QMetaObject::invokeMethod(m_link, &MqttLink::start, Qt::QueuedConnection);
    }
    showState();
}

void MqttPublisher::publish(const ReadingMessage &reading)
{
    m_outbox->append(reading);
    if (m_link)
        QMetaObject::invokeMethod(m_link, &MqttLink::appended, Qt::QueuedConnection);
    showState();
}

void MqttPublisher::publishAlarmEvent(const QByteArray &json)
{
    m_events->append([json](qint64 seq) { return NumberedMessage::json(json, seq); });
    if (m_link)
        QMetaObject::invokeMethod(m_link, &MqttLink::appended, Qt::QueuedConnection);
    showState();
}

void MqttPublisher::publishAlarms(const QByteArray &json)
{
    m_alarms = json;
    if (m_link)
        QMetaObject::invokeMethod(
            m_link, [link = m_link, json] { link->setAlarms(json); }, Qt::QueuedConnection);
}

qint64 MqttPublisher::waiting() const
{
    return m_outbox->waiting();
}

qint64 MqttPublisher::alarmEventsWaiting() const
{
    return m_events->waiting();
}

void MqttPublisher::showState()
{
    m_state.setCounts(m_outbox->waiting(), m_outbox->dropped());
    m_state.setOutboxProblem(m_outbox->problem(), m_outbox->inMemory());
    m_state.setDamaged(m_outbox->damaged());
    m_state.setOutboxNotice(m_outbox->notice());
    m_state.setEventOutbox({EventWords.one, EventWords.outbox, m_events->waiting(),
                            m_events->dropped(), m_events->damaged(), m_events->problem(),
                            m_events->inMemory(), m_events->notice()});
    const QString text = m_state.text(m_clock.now());
    // Unchanged text is not reported again, so repeated publish calls leave the report alone.
    if (text == m_text)
        return;
    m_text = text;
    m_reports.setDetail(StateDetail, m_text);
}
