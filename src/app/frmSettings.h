#pragma once

#include "core/BasicSettings.h"

#include <QColor>
#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollBar;
class QSpinBox;
class MessageBoxes;

// The basic settings dialog: legend, value labels, auto-print time and
// sampling time. Its auto-print time field also shows the auto-print mark:
// white while the daily print is still to come, pink once it has printed.
// It knows nothing of its caller: it shows the record it is given and hands
// back the edited one, and paints the mark it is told. While it is shown the
// window it belongs to takes no input (sampling goes on behind it).
class frmSettings : public QDialog
{
    Q_OBJECT
public:
    static constexpr int STimeMinimum = 0;
    static constexpr int STimeMaximum = 7200;
    static constexpr int STimeLowest = 10; // below this, except 0, is raised to it
    static inline const QColor ArmedColour{255, 255, 255};
    static inline const QColor PrintedColour{255, 192, 192};

    // A window of its own over `parent`, modal to it alone.
    explicit frmSettings(MessageBoxes &messageBoxes, QWidget *parent = nullptr);

    // Load step: shows the stored settings, and the chart's unit, which has
    // a file of its own.
    void load(const BasicSettings &record, const QString &unit);

    // "Save - Close": checks the time field, hands back the edited record
    // through saved() and hides.
    void C_SaveSettings_Click();

    // The auto-print mark, shown as the time field's background colour.
    void showAutoPrintMark(bool armed);
    QColor autoPrintMarkColour() const;

    // Esc and "Cancel" leave the dialog as its frame's close button does.
    void reject() override;

signals:
    // "Save - Close" with a record to write and apply, then the unit.
    void saved(const BasicSettings &record);
    void unitSaved(const QString &unit);
    // Closed through the window frame (or Esc) without saving; the dialog is
    // on its way out.
    void closedThroughFrame();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    MessageBoxes &m_messageBoxes;
    BasicSettings m_record; // the record shown, edited fields go into a copy
    QPlainTextEdit *m_txtSetLegendaGraf = nullptr;
    QLineEdit *m_txtNaziv[4] = {};
    QLineEdit *m_txtVremeAutoPrinta = nullptr;
    // The sampling time's number, which can be typed as well as set with the
    // bar beside it.
    QSpinBox *m_lblSTime = nullptr;
    QScrollBar *m_HScrollSTime = nullptr;
    QPushButton *m_C_SaveSettings = nullptr;
    QPushButton *m_cmdCancel = nullptr;
    QLineEdit *m_txtUnit = nullptr;
};
