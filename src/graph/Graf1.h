#pragma once

#include "AppContext.h"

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

private:
    const AppContext &m_context;
    QPlainTextEdit *m_txtLegendaGraf = nullptr;
};
