/*
 * Shows the alarms handed to setAlarms in a table sorted newest first. m_alarms is kept in the
 * table's order, so a table row is also an index into m_alarms. The buttons only emit requests
 * (acknowledgeAsked, acknowledgeAllAsked, silenceAsked); the list changes only when setAlarms is
 * called again. showButtons recomputes which buttons are enabled after each list change, selection
 * change and setSoundOn call.
 */
#include "alarm/ui/frmAlarms.h"

#include "alarm/AlarmDescription.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {
QString timeText(const QDateTime &when)
{
    // An invalid time, such as an alarm that has not cleared, leaves the cell empty.
    return when.isValid() ? when.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) : QString();
}
} // namespace

frmAlarms::frmAlarms(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAlarms"));
    setWindowTitle(QStringLiteral("Alarms"));

    // Seven columns, matching the header labels here and the cells array in setAlarms.
    m_list = new QTableWidget(0, 7, this);
    m_list->setObjectName(QStringLiteral("lstAlarms"));
    m_list->setHorizontalHeaderLabels({QStringLiteral("Probe"), QStringLiteral("Alarm"),
                                       QStringLiteral("State"), QStringLiteral("Since"),
                                       QStringLiteral("Cleared"), QStringLiteral("Value"),
                                       QStringLiteral("Limit")});
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setTabKeyNavigation(false); // Tab moves on to the buttons
    m_list->verticalHeader()->hide();
    m_list->horizontalHeader()->setStretchLastSection(true);

    // Shown only while the list is empty.
    m_none = new QLabel(QStringLiteral("No alarms."), this);

    m_acknowledge = new QPushButton(QStringLiteral("&Acknowledge"), this);
    m_acknowledge->setObjectName(QStringLiteral("cmdAcknowledge"));
    m_acknowledgeAll = new QPushButton(QStringLiteral("Acknowledge a&ll"), this);
    m_acknowledgeAll->setObjectName(QStringLiteral("cmdAcknowledgeAll"));
    m_silence = new QPushButton(QStringLiteral("&Silence"), this);
    m_silence->setObjectName(QStringLiteral("cmdSilence"));
    m_silence->setToolTip(QStringLiteral("Stops the sound; the alarms stay unacknowledged"));
    auto *close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("cmdClose"));
    // With no auto-default button, Enter in the list reaches itemActivated instead of pressing a
    // button.
    for (QPushButton *button : {m_acknowledge, m_acknowledgeAll, m_silence, close})
        button->setAutoDefault(false);

    connect(m_acknowledge, &QPushButton::clicked, this, &frmAlarms::acknowledgeChosen);
    connect(m_acknowledgeAll, &QPushButton::clicked, this, &frmAlarms::acknowledgeAllAsked);
    connect(m_silence, &QPushButton::clicked, this, &frmAlarms::silenceAsked);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_list, &QTableWidget::itemSelectionChanged, this, &frmAlarms::showButtons);
    // Enter or a double-click on an alarm acknowledges it.
    connect(m_list, &QTableWidget::itemActivated, this, &frmAlarms::acknowledgeChosen);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_acknowledge);
    buttons->addWidget(m_acknowledgeAll);
    buttons->addWidget(m_silence);
    buttons->addStretch();
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addWidget(m_none);
    layout->addLayout(buttons);
    resize(760, 300);
    // Starts empty: "No alarms." shows and every button that depends on an alarm is disabled.
    setAlarms({});
}

void frmAlarms::setAlarms(const std::vector<AlarmSummary> &alarms)
{
    // The one chosen stays chosen as the list changes.
    const int row = m_list->currentRow();
    // The chosen alarm is remembered by source and condition, not by row, because rows shift when
    // alarms come and go. For example, if a newer alarm arrives above it, the same alarm is chosen
    // again one row lower.
    std::optional<std::pair<QString, AlarmCondition>> chosen;
    if (row >= 0 && size_t(row) < m_alarms.size())
        chosen = std::pair{m_alarms[size_t(row)].source, m_alarms[size_t(row)].condition};

    m_alarms = alarms;
    // Sorts newest first; alarms with the same start keep the order the caller gave them.
    std::stable_sort(
        m_alarms.begin(), m_alarms.end(),
        [](const AlarmSummary &a, const AlarmSummary &b) { return a.since > b.since; });
    m_list->setRowCount(int(m_alarms.size()));
    for (int r = 0; r < int(m_alarms.size()); ++r) {
        const AlarmSummary &alarm = m_alarms[size_t(r)];
        const QString cells[] = {alarm.source,
                                 AlarmText::condition(alarm.condition),
                                 AlarmText::state(alarm.state),
                                 timeText(alarm.since),
                                 timeText(alarm.cleared),
                                 AlarmDescription::number(alarm.value),
                                 AlarmDescription::number(alarm.limit)};
        for (int c = 0; c < int(std::size(cells)); ++c) {
            auto *item = new QTableWidgetItem(cells[c]);
            // Every state other than ActiveAcknowledged is bold.
            if (alarm.state != AlarmState::ActiveAcknowledged) {
                QFont bold = item->font();
                bold.setBold(true); // still to be acknowledged
                item->setFont(bold);
            }
            m_list->setItem(r, c, item);
        }
        if (chosen && chosen->first == alarm.source && chosen->second == alarm.condition)
            m_list->selectRow(r);
    }
    m_list->resizeColumnsToContents();
    m_none->setVisible(m_alarms.empty());
    showButtons();
}

void frmAlarms::setSoundOn(bool on)
{
    m_soundOn = on;
    showButtons();
}

void frmAlarms::showButtons()
{
    const int row = m_list->currentRow();
    // The current row can remain set after the selection is cleared, so a selected item is
    // required as well. An alarm that is already acknowledged cannot be acknowledged again.
    const bool chosen = row >= 0 && size_t(row) < m_alarms.size() &&
                        !m_list->selectedItems().isEmpty() &&
                        m_alarms[size_t(row)].state != AlarmState::ActiveAcknowledged;
    m_acknowledge->setEnabled(chosen);
    // Enabled while at least one alarm is not yet acknowledged.
    m_acknowledgeAll->setEnabled(std::any_of(m_alarms.begin(), m_alarms.end(), [](const auto &a) {
        return a.state != AlarmState::ActiveAcknowledged;
    }));
    m_silence->setEnabled(m_soundOn);
}

void frmAlarms::acknowledgeChosen()
{
    // Also reached by Enter or a double-click, which do not depend on the button's enabled state,
    // so both the row and the state are checked again here.
    const int row = m_list->currentRow();
    if (row < 0 || size_t(row) >= m_alarms.size())
        return;
    const AlarmSummary &alarm = m_alarms[size_t(row)];
    if (alarm.state != AlarmState::ActiveAcknowledged)
        emit acknowledgeAsked(alarm.source, alarm.condition);
}
