#pragma once

#include "core/AppContext.h"
#include "core/PanelStatus.h"
#include "panel/BytePort.h"
#include "panel/ValueAlarm.h"

#include <QFont>
#include <QString>
#include <QWidget>
#include <array>
#include <memory>

class ElidingLabel;
class FittingLabel;
class PanelEditor;
class QLabel;
class PanelLink;
class QTimer;
class SerialDeviceSource;
class StatusLine;
struct PanelSettings;

// The panel window: the four readings with their labels, the panel's label,
// the counter text, the status line, the alarm line, and over them, hidden
// until wanted, the PanelEditor of the panel settings. It only draws; the
// work is done by its PanelLink, and the status line shows what the
// program's StatusLine composes. The link is the logger's: the window only
// shows it and hands it what the editor gives back.
class Panel1 : public QWidget
{
    Q_OBJECT
public:
    static constexpr int WidthTwips = 14895;
    static constexpr int HeightTwips = 2250;

    // Shows `link`, the panel's link, which reports on `statusLine`; both
    // outlive the window. `makePort` makes the port the editor's Test asks
    // on; without one Test cannot open it.
    Panel1(const AppContext &context, StatusLine &statusLine, PanelLink &link,
           const PortFactory &makePort = {}, QWidget *parent = nullptr);
    ~Panel1() override;

    // Value captions lblNaziv1..lblNaziv4, k from 1 to 4.
    void setNaziv(int k, const QString &text);
    QString naziv(int k) const;

    // The scheduler's counter text (lblZaTimer).
    void setCounterText(const QString &text);
    QString counterText() const;

    // Whether value k (1..4) is shown as older than its cycle.
    bool isStale(int k) const;

    // Menu "Settings" / "Panel1": shows the settings editor.
    void showEditor();

    // "Save-Close" of the editor: the link saves what was typed.
    void C_SetExit_Click();
    // "Cancel" or Esc: the editor closes and shows the settings in use again;
    // the port is left as it is.
    void cancelEditor();

    PanelLink &link() { return *m_link; }

    // The editor's list of ports, and its "Test" (see PanelEditor).
    void setDeviceSource(std::unique_ptr<SerialDeviceSource> source);
    void refreshPorts();
    void testPort();

    // lblPoruka as shown.
    QString statusText() const;
    // lblPoruka's tooltip as shown.
    QString statusToolTip() const;
    // The reason line beside the status line, as shown.
    QString reasonText() const;

    using ValueAlarm = ::ValueAlarm;
    void setValueAlarm(int k, ValueAlarm look);
    ValueAlarm valueAlarm(int k) const { return m_valueAlarm[size_t(k - 1)]; }
    // The newest alarm under the reason line, its whole list in the tooltip;
    // flashing while any alarm waits to be acknowledged. Empty: none.
    void setAlarmLine(const QString &text, const QString &toolTip, bool flashing);
    QString alarmLine() const;
    // One step of the alarm flashing (every half second while anything
    // flashes); whether the flashing boxes show their alarm colour now.
    void flashStep();
    bool flashLit() const { return m_flashLit; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    // The operator clicked the alarm line: the list of alarms is wanted.
    void alarmListWanted();

private:
    void buildValueFrames();
    // A first start found no panel: the editor opens, saying why.
    void askForPort();
    void showStatus(const PanelStatus &status);
    void showSettings(const PanelSettings &settings);
    void showValue(int k, const QString &text);
    void showValueState(int k, bool stale, const QString &lastReading);
    void paintValue(int k);
    void paintAlarmLine();
    void fitAlarmLine();
    void keepFlashing();

    PanelLink *m_link = nullptr;
    QLabel *m_lblZaTimer = nullptr;
    ElidingLabel *m_lblPoruka = nullptr;
    QLabel *m_lblReason = nullptr;
    QString m_reason; // the reason line's text, as the status line gave it
    FittingLabel *m_lblTemp[4] = {};
    std::array<bool, 4> m_stale{};
    std::array<ValueAlarm, 4> m_valueAlarm{};
    QLabel *m_lblAlarm = nullptr;
    QFont m_alarmFont; // the alarm line's largest font
    bool m_alarmFlashing = false;
    bool m_flashLit = true;
    QTimer *m_flashTimer = nullptr;
    ElidingLabel *m_lblNaziv[4] = {};
    ElidingLabel *m_lblPanelNaziv = nullptr;
    PanelEditor *m_editor = nullptr;
};
