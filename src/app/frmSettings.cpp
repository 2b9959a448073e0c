#include "app/frmSettings.h"

#include "core/ChartSettings.h"
#include "core/MessageBoxes.h"
#include "core/TimeOfDay.h"
#include "ui/ScreenPlacement.h"
#include "ui/Twips.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>

namespace {
constexpr int WidthTwips = 6735;
constexpr int HeightTwips = 4260;
constexpr int FrameLeft = 120;
constexpr int FrameWidth = 6495;
constexpr qsizetype TimeLength = 5;
constexpr int LargerPointSize = 12;

QString toTextBox(const QString &stored)
{
    return QString(stored).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// Line breaks are stored as CR LF, as the settings file has always held them.
QString fromTextBox(const QString &shown)
{
    return QString(shown).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

QFont larger(QFont font, bool bold)
{
    font.setPointSize(LargerPointSize);
    font.setBold(bold);
    return font;
}
} // namespace

frmSettings::frmSettings(MessageBoxes &messageBoxes, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_messageBoxes(messageBoxes)
{
    setObjectName(QStringLiteral("frmSettings"));
    setWindowModality(Qt::WindowModal);
    setWindowTitle(QStringLiteral("User settings:"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(Twips::size(WidthTwips, HeightTwips, this));
    // The layout is measured for small 8 pt texts.
    QFont small = font();
    small.setPointSize(8);
    setFont(small);

    auto frame = [this](const char *name, const QString &caption, int top, int height) {
        auto *box = new QGroupBox(caption, this);
        box->setObjectName(QLatin1String(name));
        box->setGeometry(Twips::rect(FrameLeft, top, FrameWidth, height, this));
        return box;
    };
    auto place = [this](QWidget *w, const char *name, int left, int top, int width, int height) {
        w->setObjectName(QLatin1String(name));
        w->setGeometry(Twips::rect(left, top, width, height, this));
    };

    QGroupBox *legend = frame("Frame1", QStringLiteral("User labels for Legend:"), 60, 840);
    m_txtSetLegendaGraf = new QPlainTextEdit(QStringLiteral("Legenda:\n"), legend);
    // Tab leaves the legend for the next field; Enter still starts a new line.
    m_txtSetLegendaGraf->setTabChangesFocus(true);
    place(m_txtSetLegendaGraf, "txtSetLegendaGraf", 120, 240, 6255, 525);

    QGroupBox *labels =
        frame("Frame2", QStringLiteral("User labels for values V01-V04:"), 960, 600);
    for (int k = 0; k < 4; ++k) {
        auto *box = new QLineEdit(QStringLiteral("LabelV0%1").arg(k + 1), labels);
        box->setAlignment(Qt::AlignCenter);
        QFont bold = box->font();
        bold.setBold(true);
        box->setFont(bold);
        place(box, QStringLiteral("txtNaziv%1").arg(k + 1).toLatin1().constData(), 120 + k * 1575,
              225, 1470, 300);
        m_txtNaziv[k] = box;
    }

    QGroupBox *autoPrint =
        frame("Frame3", QStringLiteral("Enter the auto-print time in 24-hour format (hh:mm):"),
              1620, 780);
    m_txtVremeAutoPrinta = new QLineEdit(QStringLiteral("23:55"), autoPrint);
    m_txtVremeAutoPrinta->setMaxLength(int(TimeLength));
    m_txtVremeAutoPrinta->setAlignment(Qt::AlignCenter);
    m_txtVremeAutoPrinta->setFont(larger(m_txtVremeAutoPrinta->font(), false));
    m_txtVremeAutoPrinta->installEventFilter(this);
    place(m_txtVremeAutoPrinta, "txtVremeAutoPrinta", 120, 240, 1215, 420);
    auto *examples = new QLabel(
        QStringLiteral("Examples: 06:30 15:00 23:55 etc. If it is empty then there is no "
                       "auto-printing!"),
        autoPrint);
    examples->setWordWrap(true);
    place(examples, "Label1", 1455, 225, 4920, 480);

    QGroupBox *sampling =
        frame("Frame4", QStringLiteral("Select Sampling Time (in seconds):"), 2460, 1230);
    // A bordered box with the number, as before, that also takes a typed
    // number and the arrow keys.
    m_lblSTime = new QSpinBox(sampling);
    m_lblSTime->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_lblSTime->setAlignment(Qt::AlignCenter);
    m_lblSTime->setFont(larger(m_lblSTime->font(), false));
    m_lblSTime->setRange(STimeMinimum, STimeMaximum);
    place(m_lblSTime, "lblSTime", 120, 240, 1215, 420);
    m_HScrollSTime = new QScrollBar(Qt::Horizontal, sampling);
    m_HScrollSTime->setRange(STimeMinimum, STimeMaximum);
    m_HScrollSTime->setSingleStep(1);
    m_HScrollSTime->setPageStep(60);
    m_HScrollSTime->setValue(60);
    // Reached with Tab, then moved with the arrow and page keys: right and
    // up for more (a scroll bar's keys are the other way round by default).
    m_HScrollSTime->setFocusPolicy(Qt::StrongFocus);
    m_HScrollSTime->setInvertedControls(false);
    place(m_HScrollSTime, "HScrollSTime", 1455, 315, 4920, 255);
    connect(m_HScrollSTime, &QScrollBar::valueChanged, m_lblSTime, &QSpinBox::setValue);
    connect(m_lblSTime, &QSpinBox::valueChanged, this, [this](int value) {
        // A number the bar cannot hold (one edited into the file) is left
        // as it is by the bar.
        if (value >= STimeMinimum && value <= STimeMaximum)
            m_HScrollSTime->setValue(value);
    });
    auto *range = new QLabel(QStringLiteral(" The range is from 10 to 7200 seconds. If it is "
                                            "zero then there is no sampling (stopped)!"),
                             sampling);
    range->setWordWrap(true);
    place(range, "Label2", 120, 720, 6255, 435);

    // The chart's unit, on its value axis and in its hover text.
    auto *unitCaption = new QLabel(QStringLiteral("Unit:"), this);
    place(unitCaption, "lblUnit", 120, 3825, 555, 285);
    m_txtUnit = new QLineEdit(ChartSettings::defaultUnit(), this);
    m_txtUnit->setMaxLength(int(ChartSettings::MaxUnitLength));
    m_txtUnit->setAlignment(Qt::AlignCenter);
    place(m_txtUnit, "txtUnit", 675, 3780, 1200, 375);
    unitCaption->setBuddy(m_txtUnit);

    // Leaves the dialog as its frame's close button does: nothing saved.
    m_cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    place(m_cmdCancel, "cmdCancel", 2895, 3780, 1800, 375);
    m_cmdCancel->setAutoDefault(false);
    connect(m_cmdCancel, &QPushButton::clicked, this, &frmSettings::reject);

    m_C_SaveSettings = new QPushButton(QStringLiteral("Save - Close"), this);
    place(m_C_SaveSettings, "C_SaveSettings", 4815, 3780, 1800, 375);
    connect(m_C_SaveSettings, &QPushButton::clicked, this, &frmSettings::C_SaveSettings_Click);
    // Enter in a field does not save: only the button does.
    m_C_SaveSettings->setAutoDefault(false);

    showAutoPrintMark(true);

    ScreenPlacement::centre(*this);
}

void frmSettings::load(const BasicSettings &record, const QString &unit)
{
    m_record = record;
    m_txtUnit->setText(unit);
    m_txtSetLegendaGraf->setPlainText(toTextBox(record.LegendaGraf[1]));

    // The bar cannot hold a sampling time edited into the file beyond its
    // range: it stops at its end, while the label shows the stored number,
    // which stays as it is unless the operator moves the bar.
    {
        const QSignalBlocker quietBar(m_HScrollSTime);
        const QSignalBlocker quietBox(m_lblSTime);
        m_HScrollSTime->setValue(std::clamp<int>(record.STime, STimeMinimum, STimeMaximum));
        m_lblSTime->setRange(std::min<int>(STimeMinimum, record.STime),
                             std::max<int>(STimeMaximum, record.STime));
        m_lblSTime->setValue(record.STime);
    }

    m_txtVremeAutoPrinta->setText(
        record.VremeAutoPrinta.size() == TimeLength ? record.VremeAutoPrinta : QString());
    m_txtNaziv[0]->setText(record.Naziv1);
    m_txtNaziv[1]->setText(record.Naziv2);
    m_txtNaziv[2]->setText(record.Naziv3);
    m_txtNaziv[3]->setText(record.Naziv4);
    // A label longer than its box shows its beginning, the part that names it.
    for (QLineEdit *box : m_txtNaziv)
        box->setCursorPosition(0);
}

void frmSettings::C_SaveSettings_Click()
{
    // Only a time the clock can show prints: "h:mm" or "hh:mm", kept as
    // "hh:mm", which is how the daily check compares it. Blank: no auto-print.
    const QString typed = m_txtVremeAutoPrinta->text().trimmed();
    if (!typed.isEmpty()) {
        const int minute = TimeOfDay::minuteOfDay(typed);
        if (minute < 0) {
            MessageBoxes::Request box;
            box.title = QStringLiteral("Input error!");
            box.text = QStringLiteral("Enter time in 24-hour format (HH:MM) or blank if you don't "
                                      "want to print!\r\nExamples: 00:30 09:00 15:30 23:55 etc.");
            box.icon = MessageBoxes::Icon::Exclamation;
            box.buttons = MessageBoxes::Buttons::Ok;
            m_messageBoxes.show(box);
            return;
        }
        m_txtVremeAutoPrinta->setText(TimeOfDay::text(minute));
    } else {
        m_txtVremeAutoPrinta->clear();
    }

    BasicSettings record = m_record;
    record.LegendaGraf[1] = fromTextBox(m_txtSetLegendaGraf->toPlainText());
    record.VremeAutoPrinta = m_txtVremeAutoPrinta->text();
    // (A number being typed counts as it stands.)
    m_lblSTime->interpretText();
    int sTime = m_lblSTime->value();
    if (sTime > 0 && sTime < STimeLowest) {
        sTime = STimeLowest;
        m_HScrollSTime->setValue(sTime);
        m_lblSTime->setValue(sTime);
    }
    record.STime = qint16(sTime);
    record.Naziv1 = m_txtNaziv[0]->text();
    record.Naziv2 = m_txtNaziv[1]->text();
    record.Naziv3 = m_txtNaziv[2]->text();
    record.Naziv4 = m_txtNaziv[3]->text();

    m_record = record;
    emit saved(record);
    emit unitSaved(m_txtUnit->text().trimmed());
    hide();
}

QColor frmSettings::autoPrintMarkColour() const
{
    return m_txtVremeAutoPrinta->palette().color(QPalette::Base);
}

void frmSettings::showAutoPrintMark(bool armed)
{
    QPalette palette = m_txtVremeAutoPrinta->palette();
    const QColor colour = armed ? ArmedColour : PrintedColour;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Base, colour);
    m_txtVremeAutoPrinta->setPalette(palette);
}

void frmSettings::reject()
{
    close();
}

void frmSettings::closeEvent(QCloseEvent *event)
{
    event->accept();
    emit closedThroughFrame();
}

bool frmSettings::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_txtVremeAutoPrinta && event->type() == QEvent::MouseButtonDblClick) {
        m_txtVremeAutoPrinta->clear();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
