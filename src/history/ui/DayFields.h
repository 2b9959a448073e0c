#pragma once

#include <QDate>
#include <QObject>

class QDateEdit;
class QHBoxLayout;
class QWidget;

// The first and last day a window of many days shows: "From:" and "To:",
// each with a calendar (dtpFrom, dtpTo), put into a row of that window.
// changed() follows the operator's changes, not those set here.
//
// A whole date typed into a field ("24.10.2026", also with "/" or "-")
// sets its day, month and year, wherever the field's cursor was: the field
// by itself edits one part at a time, and typing into it after Alt+F
// changed the day only.
class DayFields : public QObject
{
    Q_OBJECT
public:
    DayFields(QWidget *window, QHBoxLayout *row);

    QDate from() const;
    QDate to() const;
    // Both days at once, without changed().
    void set(const QDate &from, const QDate &to);

signals:
    void changed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // What was typed into a field since it took the focus or since a key
    // that is no part of a date.
    QString m_typed;
    QDateEdit *m_from = nullptr;
    QDateEdit *m_to = nullptr;
};
