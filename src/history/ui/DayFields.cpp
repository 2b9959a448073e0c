/*
 * Builds the two date fields and watches their keys. Each field is a calendar date edit in
 * dd.MM.yyyy with a label made its buddy, so "&From:" and "&To:" give Alt+F and Alt+T to it. Each
 * field's dateChanged is passed on as changed(). The filter gathers date characters in m_typed,
 * which both fields share, and sets the whole date once they form one. set() blocks signals, so
 * only the operator's changes reach changed().
 */
#include "history/ui/DayFields.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QRegularExpression>

DayFields::DayFields(QWidget *window, QHBoxLayout *row) : QObject(window)
{
    const auto field = [&](const char *name, const QString &caption) {
        auto *edit = new QDateEdit(window);
        edit->setObjectName(QLatin1String(name));
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        connect(edit, &QDateEdit::dateChanged, this, &DayFields::changed);
        edit->installEventFilter(this);
        auto *label = new QLabel(caption, window);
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
    // The blockers hold to the end of the method, so neither setDate emits dateChanged.
    const QSignalBlocker quietFrom(m_from);
    const QSignalBlocker quietTo(m_to);
    m_from->setDate(from);
    m_to->setDate(to);
}

bool DayFields::eventFilter(QObject *watched, QEvent *event)
{
    auto *edit = qobject_cast<QDateEdit *>(watched);
    if (!edit)
        return false;
    // A new focus or a click starts afresh, so characters typed before are not joined to a date
    // typed now.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonPress) {
        m_typed.clear();
    } else if (event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent *>(event)->text();
        static const QRegularExpression datePart(QStringLiteral("^[0-9./-]$"));
        // A key that is no date character (arrows, Tab, Backspace) drops what was gathered and
        // goes to the field as usual.
        if (!datePart.match(text).hasMatch()) {
            m_typed.clear();
            return false;
        }
        m_typed += text;
        // The field takes the key as it would (a part typed alone still
        // changes that part); a whole date then sets all three.
        static const QRegularExpression whole(
            QStringLiteral("^([0-9]{1,2})[./-]([0-9]{1,2})[./-]([0-9]{4})$"));
        // For example, after "24.10." there is no match yet and each key goes to the field; the
        // last digit of "2026" makes "24.10.2026".
        const QRegularExpressionMatch m = whole.match(m_typed);
        if (!m.hasMatch())
            return false;
        // The captures are day, month and year, while QDate takes year, month and day; an
        // impossible day such as 31.02.2026 is invalid, and the key goes on to the field.
        const QDate typed(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
        if (!typed.isValid())
            return false;
        m_typed.clear();
        edit->setDate(typed);
        // The key is eaten, so the field does not also take the year's last digit.
        return true;
    }
    return false;
}
