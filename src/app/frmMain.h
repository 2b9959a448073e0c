#pragma once

#include "core/AppContext.h"
#include "core/BasicSettings.h"
#include "core/Outcome.h"
#include "core/ReadingScheduler.h"
#include "core/StatusLine.h"
#include "panel/BytePort.h"
#include "print/AutoPrintMark.h"

#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <array>
#include <functional>

class QAction;
class QActionGroup;
class QMdiArea;
class QMdiSubWindow;
class Panel1;
class Graf1;
class frmAutoPrintGraf1;
class frmHelp;
class frmSettings;
class PrintCommands;
class MqttPublisher;

// The main window: holds the panel and graph windows, carries the menus and
// the reading scheduler, and brings the whole program up in a fixed order.
class frmMain : public QMainWindow
{
    Q_OBJECT
public:
    // `makePort` makes the panel's serial port; without one it cannot open.
    explicit frmMain(const AppContext &context, PortFactory makePort = {},
                     QWidget *parent = nullptr);
    ~frmMain() override;

    // Load step: caption, settings, the auto-print mark, then the panel and
    // graph windows placed.
    void load();

    // Reads the basic settings file (defaults on any failure) and applies it.
    void LoadSettings();

    // Replaces the record, writes the file and applies it. When the file
    // cannot be written the operator is told, the record stays in memory and
    // is applied as it is; returns whether the file was written. A sampling
    // time of 0 (or below) stops sampling.
    bool saveSettings(const BasicSettings &record);

    const BasicSettings &settings() const { return m_settings; }
    ReadingScheduler &scheduler() { return m_scheduler; }

    // Windows are created on first use, like the rest of the program expects.
    Graf1 &graf1();
    frmAutoPrintGraf1 &printPage();
    Panel1 &panel1();
    frmHelp &help();
    // The settings dialog, created on first use (its load step disables this
    // window until it is saved or closed); the second form does not create it.
    frmSettings &settingsDialog();
    frmSettings *existingSettingsDialog() const;
    PrintCommands &printCommands() { return *m_printCommands; }

    // The daily auto-print's once-a-day mark, kept in its own file so that a
    // restart does not print the same day again; the settings dialog shows it.
    const AutoPrintMark &autoPrintMark() const { return m_autoPrintMark; }
    // The auto-print went out on `day`: the mark is set, saved and shown.
    void setAutoPrintPrinted(QDate day);

    // Names of the windows in the order they came into being.
    const QStringList &creationOrder() const { return m_creationOrder; }

    QAction *menuAction(const QString &objectName) const;

    // "Save as image..." asks this for the file, given a suggested one; an
    // empty answer is Cancel. The default shows the file-save dialog.
    using ImageFileChooser = std::function<QString(const QString &suggested)>;
    void setImageFileChooser(ImageFileChooser chooser) { m_chooseImageFile = std::move(chooser); }

    // Publishing to the plant's broker; null when quenovarsMqtt.ini is missing
    // or names no host.
    MqttPublisher *mqttPublisher() const { return m_mqtt; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMenus();
    void applySettings();
    void reportUnsavedSettings(const Outcome &saved);
    QMdiSubWindow *addChild(QWidget *child, int widthTwips, int heightTwips);
    void placeChild(QWidget *child, int topTwips, int leftTwips);
    // Sizes and places the panel and graph windows for the room there is.
    void layoutChildren();

    // Menu commands.
    void mnuPodesavanjaOcitavanje();
    void mnuPodesavanjaPanel1();
    void mnuPodesavanjaPrintera();
    void mnuHelpHelp1();
    void mnuStartTimer();
    void mnuStopTimer();
    void mnuViewSaved();
    void mnuPrintGraph();
    // "Graph" / "Save as image...": the chart as shown, into a PNG or SVG
    // picture or the printed page as a PDF.
    void mnuSaveImage();

    // End of a measuring cycle: the daily auto-print.
    void autoPrintCheck(const QString &hhmm);

    // Every reading on disk goes to the plant's broker, when one is set.
    void startPublishing();
    void publishReading(const QDateTime &when, const std::array<float, 4> &temp,
                        const std::array<bool, 4> &given);

    // Every start and stop of sampling goes through these, so the Timer menu
    // and the panel window always show whether it runs.
    void startSampling();
    void stopSampling();
    void showSamplingState();

    // The auto-print mark: follows the date, armed by hand, shown, saved.
    void followAutoPrintDay();
    void armAutoPrintMark();
    void showAutoPrintMark();
    void saveAutoPrintMark();

    const AppContext &m_context;
    PortFactory m_makePort;
    BasicSettings m_settings;
    ReadingScheduler m_scheduler;
    StatusLine m_statusLine;
    QMdiArea *m_mdi = nullptr;
    QWidget *m_sbStatusBar = nullptr;
    Graf1 *m_graf1 = nullptr;
    frmAutoPrintGraf1 *m_printPage = nullptr;
    Panel1 *m_panel1 = nullptr;
    QPointer<frmHelp> m_help;
    QPointer<frmSettings> m_frmSettings;
    AutoPrintMark m_autoPrintMark;
    QActionGroup *m_timerActions = nullptr;
    PrintCommands *m_printCommands = nullptr;
    ImageFileChooser m_chooseImageFile;
    MqttPublisher *m_mqtt = nullptr;
    QStringList m_creationOrder;
    bool m_fittedWithFrame = false;
};
