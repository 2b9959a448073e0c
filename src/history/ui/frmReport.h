#pragma once

#include "history/PeriodReport.h"
#include "history/ReportSetup.h"

#include <QDate>
#include <QDialog>

#include <functional>
#include <optional>

class DayFields;
class QLabel;
class QPushButton;
class QThread;

// Graph / Report...: the report of a period of days, printed or saved as a
// PDF. Quick choices take the last whole week (Monday to Sunday) or month;
// the report is made on a thread of its own, so a year of days never holds up
// the readings, and "Print" and "Save as PDF..." wait until it is there.
class frmReport : public QDialog
{
    Q_OBJECT
public:
    // What the report of FROM..TO is made from, as the settings are now;
    // the report itself is then made on a thread of its own.
    using Setup = std::function<ReportSetup(const QDate &from, const QDate &to)>;
    frmReport(Setup setup, const QDate &today, QWidget *parent = nullptr);
    ~frmReport() override;

    void setRange(const QDate &from, const QDate &to);
    QDate from() const;
    QDate to() const;
    // The report of the dates shown, once made.
    const std::optional<PeriodReport::Result> &report() const { return m_report; }
    const ReportSetup &setup() const { return m_setup; }
    // What the status label says: "Making the report...", the completeness,
    // or why no report.
    QString statusText() const;

    // "Save as PDF..." asks this for a file (suggested name given); an empty
    // answer is Cancel. The default shows the save dialog.
    using FileChooser = std::function<QString(const QString &suggested)>;
    void setFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }

signals:
    // The report is made (or failed); the buttons follow.
    void reportReady();
    // Print was pressed with a report there.
    void printAsked(const PeriodReport::Result &report, const ReportSetup &setup);
    // Save as PDF... chose `file`.
    void saveAsked(const PeriodReport::Result &report, const ReportSetup &setup,
                   const QString &file);

private:
    void make();
    void taken(PeriodReport::Result report, quint64 request);
    void followState();

    Setup m_makeSetup;
    ReportSetup m_setup; // of the report asked for last
    QDate m_today;
    DayFields *m_dates = nullptr;
    QLabel *m_status = nullptr;
    QPushButton *m_print = nullptr;
    QPushButton *m_save = nullptr;
    FileChooser m_chooseFile;
    std::optional<PeriodReport::Result> m_report;
    QString m_failure; // why the days asked for last gave no report
    // Each change of dates asks anew; an answer to an older ask is dropped.
    quint64 m_request = 0;
    QThread *m_thread = nullptr;
    bool m_pending = false;
};
