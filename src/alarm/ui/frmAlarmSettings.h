#pragma once

#include "alarm/AlarmSettings.h"
#include "alarm/AlarmSource.h"

#include <QDialog>
#include <QHash>
#include <QString>
#include <QStringList>
#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The alarm settings dialog: one row per probe (on or off, its four limits,
// deadband, delay, lost, latch) and the panel's row (lost, delay, latch).
// Numbers are typed with a point or with the decimal comma of the system's
// language; an empty limit is no limit. A value that cannot be used is
// marked and named under the table, and Save waits until it is mended.
// Save writes the alarms' file and closes the dialog; a file that cannot
// be written is named and the dialog stays open. Esc and Cancel change
// nothing.
class frmAlarmSettings : public QDialog
{
    Q_OBJECT
public:
    // `path`: the alarms' file Save writes.
    explicit frmAlarmSettings(QString path, QWidget *parent = nullptr);
    ~frmAlarmSettings() override;

    // The probes' labels from the basic settings, to caption their rows;
    // an empty label leaves the probe's name alone.
    void setLabels(const std::array<QString, AlarmSource::ProbeCount> &labels);

    void load(const AlarmSettings &settings);
    // The settings as shown; a value that cannot be used counts as not given.
    AlarmSettings settings() const;
    // What is wrong with the values as shown, one sentence each; empty when
    // Save can write them.
    QStringList problems() const;

signals:
    // The file was written with these settings.
    void saved(const AlarmSettings &settings);

private:
    struct ProbeRow
    {
        QCheckBox *on = nullptr;
        // By AlarmSettingsRules::Limit: HighHigh, High, Low, LowLow.
        std::array<QLineEdit *, 4> limits{};
        QLineEdit *deadband = nullptr;
        QLineEdit *delay = nullptr;
        QLineEdit *lost = nullptr;
        QCheckBox *latch = nullptr;
    };
    // The fields read: the settings, and what is wrong with which field.
    struct Reading
    {
        AlarmSettings settings;
        QStringList problems;
        QHash<QLineEdit *, QString> faults;
    };

    void enableRow(const ProbeRow &row);
    Reading read() const;
    void showProblems();
    void save();

    QString m_path;
    std::array<ProbeRow, AlarmSource::ProbeCount> m_probes;
    QLineEdit *m_panelLost = nullptr;
    QLineEdit *m_panelDelay = nullptr;
    QCheckBox *m_panelLatch = nullptr;
    QLabel *m_lblProblems = nullptr;
    QLabel *m_lblSaveFailure = nullptr;
    QPushButton *m_cmdSave = nullptr;
    QPushButton *m_cmdCancel = nullptr;
};
