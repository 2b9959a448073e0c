#pragma once

#include "core/PanelSettings.h"
#include "panel/BytePort.h"

#include <QGroupBox>
#include <QString>
#include <functional>
#include <memory>

class FittingLabel;
class PortTest;
class QComboBox;
class QFileSystemWatcher;
class QLineEdit;
class QPushButton;
class QTimer;
class SerialDeviceSource;

// The editor of the panel settings ("Set"): COM, BAUD, ID and the panel's
// label, the list of the machine's ports, a Test of the port typed, Cancel
// and Save-Close. It shows the settings it is given and hands the edited
// ones back through saveCloseWanted(); it neither reads nor writes them, and
// asks the logger only what its portInUse function answers.
class PanelEditor : public QGroupBox
{
    Q_OBJECT
public:
    // When `com` leads to the device the logger has open: what the operator
    // is told instead of a test (empty when it leads elsewhere).
    using PortInUse = std::function<QString(const QString &com)>;

    // `programFolder` is where COMn links are made; `makePort` makes the port
    // Test asks on (without one Test cannot open it). Hidden until open().
    PanelEditor(const QString &programFolder, const PortFactory &makePort, PortInUse portInUse,
                QWidget *parent = nullptr);
    ~PanelEditor() override;

    // The settings in use: put into the fields, and back again by Cancel.
    void setSettings(const PanelSettings &settings);
    // The fields as they stand.
    PanelSettings edited() const;

    // Shows the editor, the list read again and followed while it is open,
    // typing going into COM.
    void open();
    // A line beside the fields, in place of a test's answer.
    void setNote(const QString &text);
    // Hides the editor; the devices are no longer followed.
    void putAway();
    // "Cancel" or Esc: the fields show the settings in use again, and the
    // editor is put away.
    void cancel();
    // "Save-Close" (or Enter in a field): hands the fields on. The editor
    // stays open until whoever takes them puts it away.
    void saveClose();

    // Where the list of ports comes from: the machine's devices unless told
    // otherwise (QN_DEV_DIR stands for /dev).
    void setDeviceSource(std::unique_ptr<SerialDeviceSource> source);
    // Reads the list of ports again.
    void refreshPorts();
    // "Test": V01 to the port typed in COM, at the typed rate and address;
    // the answer shows beside the fields.
    void testPort();

signals:
    // "Save-Close": the settings as typed.
    void saveCloseWanted(const PanelSettings &edited);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void choosePort(int index);
    void selectTypedPort();
    // COM shows the start of a long device name, where the names differ
    // least ("/dev/serial/by-id/..."); the whole is on its tooltip.
    void showStartOfCom();
    void showTestResult(bool answered, const QString &text);
    void watchDevices(bool on);

    QString m_programFolder;
    PortInUse m_portInUse;
    PanelSettings m_settings;
    QLineEdit *m_txtCom = nullptr;
    QLineEdit *m_txtBaud = nullptr;
    QLineEdit *m_txtID = nullptr;
    QLineEdit *m_txtNaziv = nullptr;
    QPushButton *m_C_SetExit = nullptr;
    QComboBox *m_cboPorts = nullptr;
    QPushButton *m_cmdTest = nullptr;
    FittingLabel *m_lblTest = nullptr;
    std::unique_ptr<SerialDeviceSource> m_devices;
    QFileSystemWatcher *m_deviceWatcher = nullptr;
    // Devices come in bursts (the node, then its stable name): one read after.
    QTimer *m_devicesSettle = nullptr;
    PortTest *m_portTest = nullptr;
};
