#pragma once

#include "AppContext.h"
#include "GrafData.h"

#include <QWidget>

class QPlainTextEdit;

// The graph window: the chart of the current log file, its legend and the
// scroll bars that choose a window of records.
class Graf1 : public QWidget
{
    Q_OBJECT
public:
    explicit Graf1(const AppContext &context, QWidget *parent = nullptr);

    // txtLegendaGraf.
    void setLegend(const QString &text);
    QString legend() const;

    // Menu "Graph" / "View saved".
    void viewSaved();

    // Label1: the log folder, where "View saved" starts.
    void setLogFolder(const QString &folder);
    // LabelGrafSet3: the graph's current file.
    void setCurrentFile(const QString &path);
    QString currentFile() const { return m_currentFile; }
    // Reloads the current file into both charts.
    void refreshCurrentFile();

signals:
    // The print page's chart follows the whole file last loaded here.
    void printTableChanged(const GrafData &table, int recordCount);
    void printFileChanged(const QString &path);

private:
    const AppContext &m_context;
    QPlainTextEdit *m_txtLegendaGraf = nullptr;
    QString m_logFolder;
    QString m_currentFile;
};
