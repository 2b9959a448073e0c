#pragma once

#include "history/PeriodReport.h"

#include <QDateTime>
#include <QString>

#include <array>

class AppPaths;

// Everything a period report is made from and printed with, as the data
// folder's settings hold it: the folders, the sampling period, the alarm
// limits, the panel's and the probes' names and the unit. The command line, the menu and the
// scheduled report all take it from here.
struct ReportSetup
{
    PeriodReport::Request request;
    QDateTime printed;             // when the report is made
    QString unit;                  // after each value; empty for none
    std::array<QString, 4> labels; // the probes' names (Naziv1..Naziv4)
    QString panel;                 // the panel's label; empty when none is set

    int periodSeconds() const { return request.periodSeconds; }

    static ReportSetup load(const AppPaths &paths, const QDate &from, const QDate &to,
                            const QDateTime &now);
};
