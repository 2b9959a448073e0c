#pragma once

#include "alarm/AlarmSummary.h"

#include <QDialog>
#include <vector>

class QLabel;
class QPushButton;
class QTableWidget;

// The alarm list: every alarm that is active or not yet acknowledged, with
// its times, newest first. The operator acknowledges the one chosen or all
// of them, or silences the sound (which acknowledges nothing). Close or Esc
// closes it; the alarms stay as they are.
class frmAlarms : public QDialog
{
    Q_OBJECT
public:
    explicit frmAlarms(QWidget *parent = nullptr);

    void setAlarms(const std::vector<AlarmSummary> &alarms);
    // Whether "Silence" has anything to silence.
    void setSoundOn(bool on);

    QTableWidget &list() const { return *m_list; }

signals:
    void acknowledgeAsked(const QString &source, AlarmCondition condition);
    void acknowledgeAllAsked();
    void silenceAsked();

private:
    void acknowledgeChosen();
    void showButtons();

    std::vector<AlarmSummary> m_alarms; // in the list's order
    QTableWidget *m_list = nullptr;
    QLabel *m_none = nullptr;
    QPushButton *m_acknowledge = nullptr;
    QPushButton *m_acknowledgeAll = nullptr;
    QPushButton *m_silence = nullptr;
    bool m_soundOn = false;
};
