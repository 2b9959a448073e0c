#pragma once

#include "core/StatusKey.h"
#include "print/AutoPrintMark.h"

#include <QObject>
#include <QString>
#include <functional>

class Clock;
class StatusReports;

// The daily auto-print: at the end of a measuring cycle it has the chart
// printed once the set time of day has been reached, at most once a day. Its
// once-a-day mark is kept in a file of its own, so that a restart does not
// print the same day again; whoever shows the mark follows markChanged(). A
// mark that cannot be saved is reported on the status line, and a day printed
// that was still to come (the clock had run ahead) on its tooltip.
class DailyAutoPrint : public QObject
{
    Q_OBJECT
public:
    // What it says on the tooltip: a mark file that could not be used, a
    // day printed that was still to come.
    static inline const StatusKey MarkFileDetail{QStringLiteral("DailyAutoPrint.markFile")};
    static inline const StatusKey RanAheadDetail{QStringLiteral("DailyAutoPrint.ranAhead")};

    DailyAutoPrint(const Clock &clock, StatusReports &reports, QString markPath,
                   QObject *parent = nullptr);

    // What prints the chart; called at most once per check.
    void setPrint(std::function<void()> print) { m_print = std::move(print); }

    // Takes the mark as the last run left it in its file, then follows the
    // date.
    void load();

    // End of a measuring cycle at the time of day `hhmm`, with the set time
    // `vremeAutoPrinta`: prints when the time is reached and the mark is
    // armed, then marks the day. Returns whether it printed.
    bool check(const QString &vremeAutoPrinta, const QString &hhmm);

    // The auto-print went out on `day`, or at `at` in this run: the mark is
    // set and saved.
    void setPrinted(QDate day);
    void setPrinted(const QDateTime &at);
    // Armed by hand: the next print may go out today, after a restart too.
    void arm();
    // A date later than the day printed arms the mark again, and so does a
    // day printed that is still to come.
    void followDay();

    const AutoPrintMark &mark() const { return m_mark; }

signals:
    void markChanged(bool armed);

private:
    void save();
    void printedMarked();

    const Clock &m_clock;
    StatusReports &m_reports;
    QString m_markPath;
    std::function<void()> m_print;
    AutoPrintMark m_mark;
};
