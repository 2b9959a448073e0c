#pragma once

#include <QObject>
#include <ctime>

// For the benchmark of the running program (bench/running_program.sh): the
// processor time this thread spends on one reading, from the wake-up that
// brings the panel's reply (the record written to the day log) until the
// program waits again with the chart repainted. Each cycle's figure goes to
// standard error as "cycle cost: X ms".
class CycleCost : public QObject
{
    Q_OBJECT
public:
    explicit CycleCost(QObject *parent = nullptr);

    // The record of this wake-up was written.
    void recordWritten();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void aboutToWait();

    timespec m_wake{}; // when the program last stopped waiting
    bool m_measuring = false;
    bool m_chartPainted = false;
};
