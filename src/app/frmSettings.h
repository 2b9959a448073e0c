#pragma once

#include "core/AppContext.h"
#include "print/AutoPrintMark.h"

#include <QColor>
#include <QDate>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollBar;
class frmMain;

// The basic settings dialog: legend, value labels, auto-print time and
// sampling time. Its auto-print time field also shows the auto-print mark:
// white while the daily print is still to come, pink once it has printed.
class frmSettings : public QWidget
{
    Q_OBJECT
public:
    static constexpr int STimeMinimum = 0;
    static constexpr int STimeMaximum = 7200;
    static constexpr int STimeLowest = 10; // below this, except 0, is raised to it
    static inline const QColor ArmedColour{255, 255, 255};
    static inline const QColor PrintedColour{255, 192, 192};

    // A top-level window of its own: were it a child of the main window, it
    // would be disabled together with it.
    frmSettings(frmMain &main, const AppContext &context);

    // Load step: disables the main window, then shows the stored settings.
    void load();

    // "Save - Close".
    void C_SaveSettings_Click();

    // The auto-print mark, kept as the time field's background colour.
    bool autoPrintArmed() const { return m_mark.isArmed(); }
    QColor autoPrintMarkColour() const;
    void setAutoPrintPrinted(QDate day);
    // The first look on a later day than the print arms the mark again.
    void autoPrintNewDay(QDate today);

signals:
    // Closed through the window frame; the dialog is on its way out.
    void closedThroughFrame();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showMark();

    frmMain &m_main;
    const AppContext &m_context;
    AutoPrintMark m_mark;
    QPlainTextEdit *m_txtSetLegendaGraf = nullptr;
    QLineEdit *m_txtNaziv[4] = {};
    QLineEdit *m_txtVremeAutoPrinta = nullptr;
    QLabel *m_lblSTime = nullptr;
    QScrollBar *m_HScrollSTime = nullptr;
    QPushButton *m_C_SaveSettings = nullptr;
};
