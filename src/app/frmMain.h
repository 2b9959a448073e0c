#pragma once

#include "core/AppContext.h"
#include "panel/BytePort.h"

#include <QMainWindow>
#include <QPointer>
#include <memory>
#include <vector>

class QAction;
class QActionGroup;
class QTimer;
class QMdiArea;
class Panel1;
class Graf1;
class frmAutoPrintGraf1;
class frmHelp;
class frmSettings;
class frmMqtt;
class PrintCommands;
class SaveImageCommand;
class AlarmSound;
class frmAlarms;
class frmAlarmSettings;
class frmRange;
class frmReport;
class SummaryCache;
class Station;
class ChartPrinter;
struct AlarmEvent;
struct BasicSettings;

// The main window of a logger: the MDI frame with the panel and graph
// windows, the menus and the window's place. The logger is the Station it is
// handed, which outlives it: the window asks it, forwards the operator's
// commands to it and paints what it says. It prints for the Station while it
// is open.
//
// The constructor makes the window, its menus and the windows it always
// shows (the graph window Graf1, the hidden print page, the panel window
// Panel1), paints the Station as it stands and follows it; load() sets the
// caption and places and shows the windows. Its work is split by job: this
// file's .cpp makes and places it, frmMainActions.cpp holds the menu commands
// and the windows they make on first use.
class frmMain : public QMainWindow
{
    Q_OBJECT
public:
    // `makePort` makes the port the panel editor's Test asks on.
    frmMain(const AppContext &context, Station &station, const PortFactory &makePort = {},
            QWidget *parent = nullptr);
    ~frmMain() override;

    // Caption, then the panel and graph windows placed, and the window where
    // the operator left it.
    void load();

    // Saves the basic settings through the Station; when the file cannot be
    // written the operator is told (they stay in use until the end).
    // Returns whether the file was written.
    bool saveSettings(const BasicSettings &record);
    void saveUnit(const QString &unit);

    // Shows the window in front of the others, out of the task bar when it
    // was minimised, and as large as it was (a maximised window stays so).
    void bringToFront();

    Station &station() const { return m_station; }
    Graf1 &graf1() const { return *m_graf1; }
    frmAutoPrintGraf1 &printPage() const { return *m_printPage; }
    Panel1 &panel1() const { return *m_panel1; }
    PrintCommands &printCommands() const { return *m_printCommands; }
    SaveImageCommand &saveImageCommand() const { return *m_saveImage; }
    AlarmSound &alarmSound() const { return *m_alarmSound; }
    // The windows the menu commands make, while they are open; null
    // otherwise.
    frmHelp *help() const;
    frmSettings *settingsDialog() const;
    frmMqtt *mqttDialog() const;
    frmAlarmSettings *alarmSettingsDialog() const;
    frmRange *rangeWindow() const;
    frmReport *reportWindow() const;
    frmAlarms *alarmList() const;

    QAction *menuAction(const QString &objectName) const;

    // Where the window is now, as a restart puts it back: written a moment
    // after the operator has moved or sized it (not on closing, which saves
    // nothing).
    void saveWindowPlace();
    bool windowPlacePending() const;

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // frmMain.cpp: the frame, its windows and their places.
    void buildParts(const PortFactory &makePort);
    // Every connection between the Station and the windows, in one place.
    void followStation();
    void addChild(QWidget *child, int widthTwips, int heightTwips);
    void placeChild(QWidget *child, int topTwips, int leftTwips);
    // Sizes and places the panel and graph windows for the room there is.
    void layoutChildren();
    void showSettings();
    void showSamplingState();
    // The alarms changed: the value boxes, the alarm line, the sound, the
    // list, the chart and the printed page follow.
    void showAlarms(const std::vector<AlarmEvent> &events);
    void showAlarmLine();
    // The chart's limits and alarm stretches, and the printed page's list,
    // for the day the graph shows.
    void showAlarmMarks();
    // The daily auto-print: no menu command may start while it prints.
    void holdForAutoPrint(bool busy);

    // frmMainActions.cpp: the menus and their commands.
    void buildMenus();
    void mnuPodesavanjaOcitavanje();
    void mnuPodesavanjaPanel1();
    void mnuPodesavanjaPrintera();
    // The MQTT settings dialog; its Save writes the file and publishing
    // starts again with it, no restart needed.
    void mnuPodesavanjaMqtt();
    // The alarms' settings; its Save writes quenovarsAlarms.ini and the
    // alarms are watched by it at once.
    void mnuPodesavanjaAlarmi();
    void mnuHelpHelp1();
    void mnuHelpAbout();
    void mnuViewSaved();
    void mnuPrintGraph();
    void mnuSaveImage();
    // Graph / Range...: many days at once, from the day summaries.
    void mnuRange();
    void mnuReport();
    void mnuAlarmsList();

    const AppContext &m_context;
    Station &m_station;
    QMdiArea *m_mdi = nullptr;
    QWidget *m_sbStatusBar = nullptr;
    Graf1 *m_graf1 = nullptr;
    frmAutoPrintGraf1 *m_printPage = nullptr;
    Panel1 *m_panel1 = nullptr;
    PrintCommands *m_printCommands = nullptr;
    std::unique_ptr<ChartPrinter> m_printer;
    SaveImageCommand *m_saveImage = nullptr;
    AlarmSound *m_alarmSound = nullptr;
    QPointer<frmHelp> m_help;
    QPointer<frmSettings> m_frmSettings;
    QPointer<frmMqtt> m_frmMqtt;
    QPointer<frmAlarms> m_frmAlarms;
    QPointer<frmAlarmSettings> m_frmAlarmSettings;
    QPointer<frmRange> m_frmRange;
    QPointer<frmReport> m_frmReport;
    std::shared_ptr<SummaryCache> m_summaries; // the days' summaries, made as asked for
    QString m_alarmList;                       // the printed page's list of the day's alarms
    QActionGroup *m_timerActions = nullptr;
    // Whether the window took commands before the auto-print held it.
    bool m_enabledBeforePrint = true;
    bool m_fittedWithFrame = false;
    // The place a restart found in its file; the first showing keeps it.
    bool m_placeRestored = false;
    QTimer *m_placeTimer = nullptr;
};
