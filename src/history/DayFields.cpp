/*
 * Builds the From and To date edits with their buddy labels into the given row. Both forward
 * dateChanged to changed(), and set() fills them while their signals are blocked.
 */
#include "history/DayFields.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>

DayFields::DayFields(QWidget *window, QHBoxLayout *row) : QObject(window)
{
    const auto field = [&](const char *name, const QString &caption) {
        auto *edit = new QDateEdit(window);
        edit->setObjectName(QLatin1String(name));
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        connect(edit, &QDateEdit::dateChanged, this, &DayFields::changed);
        auto *label = new QLabel(caption, window);
        // The buddy lets the caption's & key move focus to the calendar.
        label->setBuddy(edit);
        row->addWidget(label);
        row->addWidget(edit);
        return edit;
    };
    m_from = field("dtpFrom", QStringLiteral("&From:"));
    m_to = field("dtpTo", QStringLiteral("&To:"));
}

QDate DayFields::from() const
{
    return m_from->date();
}

QDate DayFields::to() const
{
    return m_to->date();
}

void DayFields::set(const QDate &from, const QDate &to)
{
    // Both blockers last until set() returns, so neither setDate emits. Without them, setting From
    // alone would emit changed() while To still held the old day.
    const QSignalBlocker quietFrom(m_from);
    const QSignalBlocker quietTo(m_to);
    m_from->setDate(from);
    m_to->setDate(to);
}
