#pragma once

#include "core/AppContext.h"
#include "graph/CAutoData4P.h"
#include "graph/ChartMarks.h"
#include "graph/GrafData.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class GrafChart;
class QLabel;
class QProgressDialog;
class QPlainTextEdit;
class QPushButton;
class QScrollBar;

// The graph window: the chart of the current log file, its legend and the
// scroll bars that choose a window of records.
class Graf1 : public QWidget
{
    Q_OBJECT
public:
    static constexpr int WidthTwips = 19395;
    static constexpr int HeightTwips = 7800;

    explicit Graf1(const AppContext &context, QWidget *parent = nullptr);
    ~Graf1() override;

    // txtLegendaGraf.
    void setLegend(const QString &text);
    QString legend() const;
    // The values' unit on the chart's value axis and in its hover text.
    void setUnit(const QString &unit);
    // The alarm limits and the stretches an alarm was on, on the chart.
    void setMarks(const ChartMarks &marks);

    // Menu "Graph" / "View saved": the chosen file is read in the background,
    // with its progress shown and a way to cancel, so readings go on; the
    // chart changes once the whole file is read. A saved day stays while
    // readings go on into today's file, until backToToday().
    void viewSaved();
    // Whether a day opened through "View saved" is shown rather than the
    // day the logger writes.
    bool showsSavedDay() const { return m_showsSaved; }
    // Shows the day the logger writes again after a saved day (the button
    // beside the day's name); nothing while that day shows.
    void backToToday();
    // A record written into `path` (in the log folder `folder`): the chart
    // follows it, unless a saved day is shown.
    void followLog(const QString &folder, const QString &path);
    // Whether a file chosen through "View saved" is still being read.
    bool isLoadingSaved() const { return m_saved != nullptr; }

    // Label1: the log folder, where "View saved" starts.
    void setLogFolder(const QString &folder) { m_Label1 = folder; }
    QString logFolder() const { return m_Label1; }
    // LabelGrafSet3: the graph's current file; empty before the first one.
    void setCurrentFile(const QString &path) { m_LabelGrafSet3 = path; }
    QString currentFile() const { return m_LabelGrafSet3; }
    // Reloads the current file into both charts; nothing before there is one.
    void refreshCurrentFile();

    // The sampling period of the day's log, which tells missing readings in
    // today's chart from the usual step (a saved day goes by its own step).
    void setSamplingPeriod(int seconds);
    // The line above the chart naming the day shown.
    QString dayCaption() const;

    // "View saved" asks this for a file, given the folder to start in; an
    // empty answer is Cancel. The default shows the file-open dialog.
    using FileChooser = std::function<QString(const QString &startFolder)>;
    void setFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }

    // What the window shows, for frmMain and tests.
    GrafChart &chtGraf1() const { return *m_chtGraf1; }
    QScrollBar &VScroll1() const { return *m_VScroll1; }
    QScrollBar &HScroll1() const { return *m_HScroll1; }
    const GrafData &table() const { return m_GrafData; }
    int LoadedRecords() const { return m_LoadedRecords; }
    // Why the last load failed; empty after a load that worked.
    QString message() const;

signals:
    // A "View saved" read ended (loaded, failed or cancelled).
    void savedLoadEnded();
    // The print page's chart follows the whole file last loaded here.
    void printTableChanged(const GrafData &table, int recordCount);
    void printFileChanged(const QString &path);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // Places the chart, the message, the legend and the bars for the
    // window's present size.
    void layoutControls();
    // The height, in pixels, that shows every line of the legend in a box
    // of the given width.
    int legendHeight(int boxWidth) const;
    // Loads `path`; on success shows the table in both charts and names the
    // file, on failure says why and leaves everything as it was.
    bool load(const QString &path);
    // Shows a load's result: the table in both charts and the file named, or
    // why it failed with everything left as it was.
    // `opened`: through "View saved", which shows the file whole; `saved`:
    // another day than the logger's.
    bool showLoaded(const QString &path, const CAutoData4P::Result &loaded, bool opened,
                    bool saved);
    struct SavedLoad;
    void savedLoaded();
    void HScroll1_Change();
    // Shows records `hs` on of the table, `vs` of them: the operator's window.
    void showWindow(int vs, int hs);
    // Leaves the operator's window for the whole file.
    void showWholeFile();
    // The bars' tooltips say what they choose now.
    void showScrollTips();
    QString chooseWithDialog(const QString &startFolder);

    const AppContext &m_context;
    GrafChart *m_chtGraf1 = nullptr;
    QPlainTextEdit *m_txtLegendaGraf = nullptr;
    QScrollBar *m_VScroll1 = nullptr;
    QScrollBar *m_HScroll1 = nullptr;
    QLabel *m_lblGrafPoruka = nullptr;
    QLabel *m_lblGrafDay = nullptr;
    QPushButton *m_cmdToday = nullptr; // shown with a saved day
    FileChooser m_chooseFile;

    // The last field of a record: the time, then four values.
    static constexpr int LabelGrafSet2 = 4;
    QString m_LabelGrafSet3; // the current file; empty before any load
    QString m_Label1;        // the log folder
    QString m_logFile;       // the file the logger writes; empty before a record
    bool m_showsSaved = false;
    int m_LastColumn = LabelGrafSet2;
    int m_LoadedRecords = 0;
    int m_samplingPeriod = 0; // seconds; 0 when not known
    // The window size of the window the operator chose with the bars; none
    // while the whole file shows.
    std::optional<int> m_windowRecords;
    GrafData m_GrafData;
    CAutoData4P::Position m_position;   // where the table's file was read to
    std::shared_ptr<SavedLoad> m_saved; // a "View saved" read under way
    QProgressDialog *m_savedProgress = nullptr;
};
