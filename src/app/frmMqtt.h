#pragma once

#include "mqtt/MqttSettings.h"

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class MqttConnectionCheck;

// The MQTT settings dialog: every setting of the publishing settings file,
// the file's problems named above them, a connection test with the values
// as typed, and Save. It knows nothing of the file or of publishing: it
// shows the settings it is given and hands back the edited ones through
// saved(); its caller writes them, applies them and closes it (accept()),
// or tells it why they could not be written. Esc and Cancel change nothing.
class frmMqtt : public QDialog
{
    Q_OBJECT
public:
    explicit frmMqtt(QWidget *parent = nullptr);
    ~frmMqtt() override;

    // `problems`: what is wrong with the file the settings come from, each
    // in a sentence of its own.
    void load(const MqttSettings &settings, const QStringList &problems);
    // The settings as shown.
    MqttSettings settings() const;

    // Save could not write them: the dialog stays open and says why.
    void showSaveFailure(const QString &reason);

    // "Test connection": a try with the settings as shown; its answer is
    // shown below the settings.
    void testConnection();
    bool testRunning() const;

signals:
    void saved(const MqttSettings &settings);

private:
    void showTestResult(bool connected, const QString &text);
    void chooseCaFile();

    MqttConnectionCheck *m_check = nullptr;
    QLabel *m_lblProblems = nullptr;
    QLineEdit *m_txtHost = nullptr;
    QSpinBox *m_txtPort = nullptr;
    QLineEdit *m_txtTopic = nullptr;
    QLineEdit *m_txtClientId = nullptr;
    QLineEdit *m_txtUsername = nullptr;
    QLineEdit *m_txtPassword = nullptr;
    QCheckBox *m_chkTls = nullptr;
    QLineEdit *m_txtCaFile = nullptr;
    QPushButton *m_cmdCaFile = nullptr;
    QComboBox *m_cboQos = nullptr;
    QSpinBox *m_txtMaxRate = nullptr;
    QLabel *m_lblTest = nullptr;
    QPushButton *m_cmdTest = nullptr;
    QPushButton *m_cmdSave = nullptr;
    QPushButton *m_cmdCancel = nullptr;
};
