#pragma once

#include "AppContext.h"

#include <QColor>
#include <QString>
#include <QWidget>

class QLabel;

// The panel window: the four readings with their labels, the counter text and
// the status line.
class Panel1 : public QWidget
{
    Q_OBJECT
public:
    explicit Panel1(const AppContext &context, QWidget *parent = nullptr);

    // Value captions lblNaziv1..lblNaziv4, k from 1 to 4.
    void setNaziv(int k, const QString &text);
    QString naziv(int k) const;

    // The scheduler's counter text (lblZaTimer).
    void setCounterText(const QString &text);
    QString counterText() const;

    // Load step: panel settings, then the port after the short wait.
    void load();

    // Request value n (1..4) from the panel.
    void SendRequest(int n);

    // Menu "Settings" / "Panel1": shows the settings editor.
    void showEditor();

signals:
    // A log record was appended (or kept for later): the graph follows the
    // day's file in the given log folder.
    void logWritten(const QString &logFolder, const QString &filePath);

private:
    const AppContext &m_context;
    QLabel *m_lblZaTimer = nullptr;
    QLabel *m_lblNaziv[4] = {};
};
