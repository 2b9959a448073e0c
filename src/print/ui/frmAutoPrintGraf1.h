#pragma once

#include "core/AppContext.h"
#include "graph/ChartMarks.h"
#include "graph/GrafData.h"

#include <QDateTime>
#include <QWidget>

class GrafChart;
class QLabel;
class QPainter;
class QPlainTextEdit;
class QPrinter;

// The print page: a white page with a heading, the whole current file as a
// chart and the legend. It is shown only while it is printed.
class frmAutoPrintGraf1 : public QWidget
{
    Q_OBJECT
public:
    explicit frmAutoPrintGraf1(const AppContext &context, QWidget *parent = nullptr);

    // txtLegendaPrintGrafa.
    void setLegend(const QString &text);
    QString legend() const;
    // The values' unit on the chart's value axis.
    void setUnit(const QString &unit);
    // The alarm limits and stretches on the chart, and the day's alarms
    // under the legend ("Alarms: ..."; empty for none).
    void setMarks(const ChartMarks &marks);
    void setAlarmList(const QString &text);
    QString alarmList() const { return m_alarmList; }

    // chtPrintGraf1 takes the whole table the graph window last loaded.
    void setTable(const GrafData &table, int recordCount);
    // Label2: " File:" and the file shown.
    void setFileLine(const QString &path);
    QString fileLine() const;

    // Label1: the heading with the date and time of the last print.
    QString heading() const;
    static QString headingText(const QDateTime &now);

    // The chart of the table last given, charted now if it was not yet.
    GrafChart &chtPrintGraf1();

    // Shows the page for a second, so it is fully laid out and drawn, puts it
    // on one page of `printer` and hides it again. Returns false when the
    // printer could not be started or did not take the page.
    bool PrintPage(QPrinter &printer);

    // Draws the page onto `printer`, landscape or not as the printer is set,
    // scaled to fit its printable area. Everything is drawn as lines and text
    // so the page stays sharp at any printer resolution.
    bool renderPage(QPrinter &printer);

private:
    void paintSheet(QPainter &painter) const;
    void paintText(QPainter &painter, const QWidget *box, const QString &text, int flags,
                   const QColor &background, int indent) const;
    void fitHeadingFont();
    // Makes the legend's box as high as its lines need.
    void fitLegendBox();
    // The legend's box: the legend, then the day's alarms.
    void showLegend();

    const AppContext &m_context;
    QWidget *m_sheet = nullptr;
    QLabel *m_Label1 = nullptr;
    QLabel *m_Label2 = nullptr;
    GrafChart *m_chtPrintGraf1 = nullptr;
    QPlainTextEdit *m_txtLegendaPrintGrafa = nullptr;
    QString m_legend;
    QString m_shownLegend;
    QString m_alarmList;
    GrafData m_table;
    int m_recordCount = 0;
    bool m_tableCharted = true;
};
