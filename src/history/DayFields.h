#pragma once

#include <QDate>
#include <QObject>

class QDateEdit;
class QHBoxLayout;
class QWidget;

// The first and last day a window of many days shows: "From:" and "To:",
// each with a calendar (dtpFrom, dtpTo), put into a row of that window.
// changed() follows the operator's changes, not those set here.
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

private:
    QDateEdit *m_from = nullptr;
    QDateEdit *m_to = nullptr;
};
