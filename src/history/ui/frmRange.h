#pragma once

#include "graph/ChartMarks.h"
#include "history/RangeLines.h"

#include <QDialog>
#include <array>
#include <functional>

class DayFields;
class QLabel;
class QPrinter;
class RangeChart;

// Graph / Range...: the days from one date to another in one chart, each
// probe's lowest to highest reading of each pixel column with its mean, so
// that weeks and years can be seen at once. Quick choices show the last 7
// days, 30 days or year, and the wheel over the chart shows fewer or more
// days around the pointer; a legend names each probe in its colour. "Print"
// prints what is shown as the graph is printed, "Save as image..." keeps it
// in a file; Esc or Close closes it.
class frmRange : public QDialog
{
    Q_OBJECT
public:
    // `days` gives a day's summary; `today` the last day of the quick choices.
    frmRange(RangeLines::Days days, const QDate &today, QWidget *parent = nullptr);

    void setMarks(const ChartMarks &marks);
    void setUnit(const QString &unit);
    // The probes' value labels from the basic settings (Naziv1..Naziv4), for
    // the legend and the pointer's text.
    void setNames(const std::array<QString, 4> &labels);
    // Shows FROM..TO (and sets the date fields to them).
    void showRange(const QDate &from, const QDate &to);

    RangeChart &chart() const { return *m_chart; }

    // "Save as image..." asks this for a file (suggested name given); an
    // empty answer is Cancel. The default shows the save dialog.
    using FileChooser = std::function<QString(const QString &suggested)>;
    void setFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }
    // Saves what is shown into `file`; says why when it cannot.
    void saveImage();
    // Puts what is shown onto `printer` as a page with a heading; false when
    // the printer did not take it.
    bool print(QPrinter &printer) const;

signals:
    // "Print" was pressed: the program prints the page where the graph goes.
    void printAsked();
    // Saving failed: why, for the operator.
    void saveFailed(const QString &reason);

private:
    void takeDates();

    RangeLines::Days m_days;
    QDate m_today;
    DayFields *m_dates = nullptr;
    RangeChart *m_chart = nullptr;
    std::array<QLabel *, 4> m_legend{}; // lblLegend1..4

    ChartMarks m_marks;
    QString m_unit;
    FileChooser m_chooseFile;
};
