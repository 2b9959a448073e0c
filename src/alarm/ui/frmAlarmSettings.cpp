/*
 * Builds the alarm settings dialog and keeps its problem list current as the operator types. The
 * constructor lays out a grid with a header row, one row per probe and a panel row. Every edit's
 * textChanged signal and every probe's tick rerun showProblems. showProblems calls read(), which
 * parses each field that is in use, checks it with AlarmSettingsRules and returns both the
 * settings and each field's faults. settings(), problems() and save() call read() as well, so they
 * always agree with what is shown. save() writes through AlarmSettingsFile and, only on success,
 * emits saved and closes the dialog.
 */
#include "alarm/ui/frmAlarmSettings.h"

#include "alarm/AlarmSettingsFile.h"
#include "alarm/AlarmSettingsRules.h"
#include "core/InvariantNumber.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using AlarmSettingsRules::Kind;
using AlarmSettingsRules::Limit;

// Red is used for both the problem label and the save-failure label; Marked is the background that
// showProblems gives a field read() found fault with.
const QString Red = QStringLiteral("color: #b00000;");
const QString Marked = QStringLiteral("QLineEdit { background: #ffd8d8; }");

// The table's columns.
enum Column
{
    // Each value is also a grid column index. The constructor places limit l at HighHighColumn +
    // l, so the four limit columns must stay adjacent and in the order of
    // AlarmSettingsRules::Limit.
    CaptionColumn,
    HighHighColumn,
    HighColumn,
    LowColumn,
    LowLowColumn,
    DeadbandColumn,
    DelayColumn,
    LostColumn,
    LatchColumn,
};

// Returns the same pointer, so a widget can be created, named and stored in one expression.
template <typename W> W *named(W *widget, const QString &name)
{
    widget->setObjectName(name);
    return widget;
}

// A number as the operator types it: with a point, or with the decimal comma
// of the system's language.
std::optional<double> typedNumber(QString typed)
{
    // Swaps the language's decimal separator for a point before reading the text. With a comma
    // language, "12,5" becomes "12.5", and a typed "12.5" has no comma to swap, so it is read
    // unchanged.
    const QString point = QLocale().decimalPoint();
    if (point != QStringLiteral("."))
        typed.replace(point, QStringLiteral("."));
    return InvariantNumber::read(QStringView(typed));
}

QString limitText(const std::optional<double> &value)
{
    // An unset limit shows as an empty field, which read() takes as no limit.
    return value ? AlarmSettingsFile::numberText(*value) : QString();
}

} // namespace

frmAlarmSettings::frmAlarmSettings(QString path, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_path(std::move(path))
{
    setObjectName(QStringLiteral("frmAlarmSettings"));
    setWindowTitle(QStringLiteral("Alarms"));
    // Modal to the main window only: sampling and the alarms go on behind it.
    setWindowModality(Qt::WindowModal);

    auto *table = new QGridLayout;
    // Headers take row 0, so probe i sits in row i + 1.
    const auto header = [&](Column column, const QString &text, const QString &tip) {
        auto *label = new QLabel(text, this);
        label->setToolTip(tip);
        table->addWidget(label, 0, column);
    };
    header(CaptionColumn, QStringLiteral("Probe"),
           QStringLiteral("Ticked: its alarms are watched"));
    header(HighHighColumn, QStringLiteral("High high"),
           QStringLiteral("At or above High; empty: none"));
    header(HighColumn, QStringLiteral("High"), QStringLiteral("Above Low; empty: none"));
    header(LowColumn, QStringLiteral("Low"), QStringLiteral("Empty: none"));
    header(LowLowColumn, QStringLiteral("Low low"), QStringLiteral("At or below Low; empty: none"));
    header(DeadbandColumn, QStringLiteral("Deadband"),
           QStringLiteral("An alarm clears once the value is back inside its limit by this much"));
    header(DelayColumn, QStringLiteral("Delay (s)"),
           QStringLiteral("Seconds a condition must hold before it is an alarm"));
    header(LostColumn, QStringLiteral("Lost (cycles)"),
           QStringLiteral("An alarm after this many cycles in a row without a value; 0: off"));
    header(LatchColumn, QStringLiteral("Latch"),
           QStringLiteral("A cleared alarm stays until it is acknowledged"));

    QList<QWidget *> order;
    const auto field = [&](const QString &name, const QString &spoken, const QString &empty,
                           int row, Column column) {
        // Each edit reruns the whole check on every keystroke. Appending to order makes the tab
        // order follow creation order: row by row, left to right.
        auto *edit = named(new QLineEdit(this), name);
        edit->setAccessibleName(spoken);
        edit->setPlaceholderText(empty);
        // About eight digits wide, so a typical value fits without the column growing.
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 8);
        table->addWidget(edit, row, column);
        connect(edit, &QLineEdit::textChanged, this, &frmAlarmSettings::showProblems);
        order << edit;
        return edit;
    };
    const auto latch = [&](const QString &name, const QString &spoken, int row) {
        auto *box = named(new QCheckBox(this), name);
        box->setAccessibleName(spoken);
        table->addWidget(box, row, LatchColumn, Qt::AlignCenter);
        order << box;
        return box;
    };

    // Indexed by l in the same order as Limit; these give object names such as txtHighHigh1.
    const QStringList limitNames = {QStringLiteral("HighHigh"), QStringLiteral("High"),
                                    QStringLiteral("Low"), QStringLiteral("LowLow")};
    for (int i = 0; i < AlarmSource::ProbeCount; ++i) {
        ProbeRow &r = m_probes[size_t(i)];
        const int row = i + 1;
        // Names are numbered from 1 while the array index starts at 0: probe index 0 gets chkOn1,
        // txtHigh1 and so on.
        const QString n = QString::number(i + 1);
        const QString source = AlarmSource::probe(i);
        r.on = named(new QCheckBox(source, this), QStringLiteral("chkOn") + n);
        table->addWidget(r.on, row, CaptionColumn);
        order << r.on;
        for (int l = 0; l < 4; ++l) {
            const QString key = AlarmSettingsRules::key(Limit(l));
            r.limits[size_t(l)] =
                field(QStringLiteral("txt") + limitNames[l] + n, source + QLatin1Char(' ') + key,
                      QStringLiteral("none"), row, Column(HighHighColumn + l));
        }
        r.deadband = field(QStringLiteral("txtDeadband") + n, source + QStringLiteral(" deadband"),
                           QStringLiteral("0"), row, DeadbandColumn);
        r.delay = field(QStringLiteral("txtDelay") + n, source + QStringLiteral(" delay"),
                        QStringLiteral("0"), row, DelayColumn);
        r.lost = field(QStringLiteral("txtLost") + n, source + QStringLiteral(" lost"),
                       QStringLiteral("off"), row, LostColumn);
        r.latch = latch(QStringLiteral("chkLatch") + n, source + QStringLiteral(" latch"), row);
        // read() skips unticked probes, so toggling a tick must also recheck the values: the
        // faults of a row that is switched off disappear.
        connect(r.on, &QCheckBox::toggled, this, [this, i] {
            enableRow(m_probes[size_t(i)]);
            showProblems();
        });
    }
    // The panel row follows the last probe row and fills only the Delay, Lost and Latch columns.
    const int panelRow = AlarmSource::ProbeCount + 1;
    const QString panel = AlarmSource::panel();
    auto *panelCaption = new QLabel(panel, this);
    panelCaption->setToolTip(QStringLiteral("The panel's alarm: no reply at all for Lost cycles "
                                            "in a row, or a port that failed; Lost 0: off"));
    table->addWidget(panelCaption, panelRow, CaptionColumn);
    m_panelDelay = field(QStringLiteral("txtPanelDelay"), panel + QStringLiteral(" delay"),
                         QStringLiteral("0"), panelRow, DelayColumn);
    // The placeholder shows DefaultPanelLost because read() takes an empty panel Lost field as
    // that default.
    m_panelLost = field(QStringLiteral("txtPanelLost"), panel + QStringLiteral(" lost"),
                        QString::number(AlarmSettings::DefaultPanelLost), panelRow, LostColumn);
    m_panelLatch =
        latch(QStringLiteral("chkPanelLatch"), panel + QStringLiteral(" latch"), panelRow);

    m_lblProblems = named(new QLabel(this), QStringLiteral("lblProblems"));
    m_lblProblems->setWordWrap(true);
    // Problem texts quote what the operator typed, so they are shown as plain text rather than
    // rich text.
    m_lblProblems->setTextFormat(Qt::PlainText);
    m_lblProblems->setStyleSheet(Red);
    m_lblProblems->hide();
    m_lblSaveFailure = named(new QLabel(this), QStringLiteral("lblSaveFailure"));
    m_lblSaveFailure->setWordWrap(true);
    m_lblSaveFailure->setTextFormat(Qt::PlainText);
    m_lblSaveFailure->setStyleSheet(Red);
    // The failure text can be selected with the mouse, for example to copy the reason.
    m_lblSaveFailure->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_lblSaveFailure->hide();

    m_cmdSave = named(new QPushButton(QStringLiteral("&Save"), this), QStringLiteral("cmdSave"));
    m_cmdSave->setDefault(true);
    m_cmdCancel =
        named(new QPushButton(QStringLiteral("Cancel"), this), QStringLiteral("cmdCancel"));
    // Focus on Cancel does not take Enter away from Save.
    m_cmdCancel->setAutoDefault(false);
    order << m_cmdSave << m_cmdCancel;
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cmdSave);
    buttons->addWidget(m_cmdCancel);

    auto *all = new QVBoxLayout(this);
    all->addLayout(table);
    all->addWidget(m_lblProblems);
    all->addStretch(1);
    all->addWidget(m_lblSaveFailure);
    all->addLayout(buttons);

    // Row by row, left to right, then the buttons.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(m_cmdSave, &QPushButton::clicked, this, &frmAlarmSettings::save);
    connect(m_cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Filling the fields from a default AlarmSettings also runs showProblems. The problem label,
    // the marks and the state of Save are therefore right before the first edit.
    load(AlarmSettings{});
    m_probes[0].on->setFocus();
}

frmAlarmSettings::~frmAlarmSettings() = default;

void frmAlarmSettings::setLabels(const std::array<QString, AlarmSource::ProbeCount> &labels)
{
    for (int i = 0; i < AlarmSource::ProbeCount; ++i) {
        // Trimmed, so a label made only of spaces leaves the probe's plain name. A QCheckBox reads
        // '&' as a shortcut marker, so it is doubled: a label "in & out" shows as typed. Only the
        // caption changes; read() still names the probe by AlarmSource::probe(i).
        const QString label = labels[size_t(i)].trimmed();
        QString caption = AlarmSource::probe(i);
        if (!label.isEmpty())
            caption +=
                QLatin1Char(' ') + QString(label).replace(QLatin1Char('&'), QStringLiteral("&&"));
        m_probes[size_t(i)].on->setText(caption);
    }
}

void frmAlarmSettings::load(const AlarmSettings &settings)
{
    for (size_t i = 0; i < m_probes.size(); ++i) {
        const ProbeRow &r = m_probes[i];
        const std::optional<AlarmSettings::Probe> &given = settings.probes[i];
        // A probe with no settings still shows the default Probe values, left unticked, so ticking
        // it starts from those defaults.
        const AlarmSettings::Probe p = given.value_or(AlarmSettings::Probe{});
        r.limits[size_t(Limit::HighHigh)]->setText(limitText(p.highHigh));
        r.limits[size_t(Limit::High)]->setText(limitText(p.high));
        r.limits[size_t(Limit::Low)]->setText(limitText(p.low));
        r.limits[size_t(Limit::LowLow)]->setText(limitText(p.lowLow));
        r.deadband->setText(AlarmSettingsFile::numberText(p.deadband));
        r.delay->setText(AlarmSettingsFile::numberText(p.delay));
        r.lost->setText(QString::number(p.lost));
        r.latch->setChecked(p.latch);
        r.on->setChecked(given.has_value());
        // setChecked emits toggled only when the tick changes, so a row whose tick stayed the same
        // would keep its old enabled state without this call.
        enableRow(r);
    }
    // No panel settings (no file yet): Lost is left empty, showing the
    // file's default, which watches the panel as soon as any probe is.
    const AlarmSettings::Panel panel = settings.panel.value_or(AlarmSettings::Panel{});
    m_panelLost->setText(settings.panel ? QString::number(panel.lost) : QString());
    m_panelDelay->setText(AlarmSettingsFile::numberText(panel.delay));
    m_panelLatch->setChecked(panel.latch);
    // Drops the message of an earlier failed Save.
    m_lblSaveFailure->clear();
    m_lblSaveFailure->hide();
    showProblems();
}

void frmAlarmSettings::enableRow(const ProbeRow &row)
{
    // A probe not watched has nothing to set.
    const bool on = row.on->isChecked();
    for (QLineEdit *edit : row.limits)
        edit->setEnabled(on);
    for (QWidget *w :
         std::initializer_list<QWidget *>{row.deadband, row.delay, row.lost, row.latch})
        w->setEnabled(on);
}

frmAlarmSettings::Reading frmAlarmSettings::read() const
{
    Reading reading;
    // A problem is listed once even when two fields report it. Each field's tooltip gathers all of
    // its problems, one per line.
    const auto fault = [&reading](QLineEdit *field, const QString &problem) {
        if (!reading.problems.contains(problem))
            reading.problems << problem;
        QString &said = reading.faults[field];
        said += (said.isEmpty() ? QString() : QStringLiteral("\n")) + problem;
    };
    // A field's number; nothing when it is empty or cannot be used.
    const auto number = [&fault](QLineEdit *field, const QString &source, const QString &key,
                                 Kind kind) -> std::optional<double> {
        // An empty field gives nothing and raises no fault. Text that is not a number, or a number
        // the rules reject for this kind of value, gives a message of the form "<source>
        // <key>=<typed> <why>", and the value counts as not given.
        const QString typed = field->text().trimmed();
        if (typed.isEmpty())
            return std::nullopt;
        const std::optional<double> n = typedNumber(typed);
        const QString why =
            n ? AlarmSettingsRules::problem(kind, *n) : AlarmSettingsRules::notANumber();
        if (why.isEmpty())
            return n;
        fault(field, QStringLiteral("%1 %2=%3 %4").arg(source, key, typed, why));
        return std::nullopt;
    };

    bool anyProbe = false;
    for (size_t i = 0; i < m_probes.size(); ++i) {
        const ProbeRow &r = m_probes[i];
        // An unticked probe raises no faults, and its slot in the settings is left as Reading
        // built it.
        if (!r.on->isChecked())
            continue;
        anyProbe = true;
        const QString source = AlarmSource::probe(int(i));
        std::array<std::optional<double>, 4> limits;
        for (size_t l = 0; l < limits.size(); ++l)
            limits[l] = number(r.limits[l], source, AlarmSettingsRules::key(Limit(l)), Kind::Limit);
        AlarmSettings::Probe p;
        p.highHigh = limits[size_t(Limit::HighHigh)];
        p.high = limits[size_t(Limit::High)];
        p.low = limits[size_t(Limit::Low)];
        p.lowLow = limits[size_t(Limit::LowLow)];
        // For a clash, the field of clash.limit is always marked. When High clashes, for example
        // High 20 with Low 30, both fields are marked and both High and Low are dropped. A
        // HighHigh clash drops only HighHigh, and any other clash drops LowLow.
        for (const AlarmSettingsRules::Clash &clash : AlarmSettingsRules::clashes(p)) {
            QLineEdit *at = r.limits[size_t(clash.limit)];
            QLineEdit *other = r.limits[size_t(clash.other)];
            const QString problem =
                QStringLiteral("%1 %2=%3 %4 %5=%6")
                    .arg(source, AlarmSettingsRules::key(clash.limit), at->text().trimmed(),
                         clash.why, AlarmSettingsRules::key(clash.other), other->text().trimmed());
            fault(at, problem);
            if (clash.limit == Limit::High) {
                // Either may be the one to mend.
                fault(other, problem);
                p.high.reset();
                p.low.reset();
            } else if (clash.limit == Limit::HighHigh) {
                p.highHigh.reset();
            } else {
                p.lowLow.reset();
            }
        }
        // An empty or faulty deadband or delay becomes 0. Lost becomes 0 too, and the int
        // conversion truncates any fraction toward zero.
        p.deadband =
            number(r.deadband, source, QStringLiteral("deadband"), Kind::Deadband).value_or(0);
        p.delay = number(r.delay, source, QStringLiteral("delay"), Kind::Delay).value_or(0);
        p.lost = int(number(r.lost, source, QStringLiteral("lost"), Kind::Lost).value_or(0));
        p.latch = r.latch->isChecked();
        reading.settings.probes[i] = p;
    }

    const QString panel = AlarmSource::panel();
    AlarmSettings::Panel p;
    // An empty or faulty panel Lost falls back to DefaultPanelLost, as its placeholder says.
    p.lost = int(number(m_panelLost, panel, QStringLiteral("lost"), Kind::Lost)
                     .value_or(AlarmSettings::DefaultPanelLost));
    p.delay = number(m_panelDelay, panel, QStringLiteral("delay"), Kind::Delay).value_or(0);
    p.latch = m_panelLatch->isChecked();
    // Nothing watched at all leaves the file without sections: the panel's
    // row alone counts only when something in it was given.
    const bool panelGiven = !m_panelLost->text().trimmed().isEmpty() || p.delay != 0 || p.latch;
    // With any probe ticked, the panel section is always kept. Otherwise it is kept only if
    // something was given and the panel differs from Panel{0, 0, false}. For example, Lost typed
    // as 0 with no delay and no latch writes no panel section.
    if (anyProbe || (panelGiven && p != AlarmSettings::Panel{0, 0, false}))
        reading.settings.panel = p;
    return reading;
}

AlarmSettings frmAlarmSettings::settings() const
{
    // No cache: each call reads the fields again.
    return read().settings;
}

QStringList frmAlarmSettings::problems() const
{
    return read().problems;
}

void frmAlarmSettings::showProblems()
{
    const Reading reading = read();
    // Every edit is visited, not only faulty ones, so a mended field or a field in a row just
    // switched off loses its mark and tooltip.
    for (QLineEdit *edit : findChildren<QLineEdit *>()) {
        const QString fault = reading.faults.value(edit);
        edit->setStyleSheet(fault.isEmpty() ? QString() : Marked);
        edit->setToolTip(fault);
    }
    m_lblProblems->setText(reading.problems.isEmpty()
                               ? QString()
                               : QStringLiteral("\u2022 ") +
                                     reading.problems.join(QStringLiteral("\n\u2022 ")));
    m_lblProblems->setVisible(!reading.problems.isEmpty());
    // Save is enabled only while read() finds no problem.
    m_cmdSave->setEnabled(reading.problems.isEmpty());
}

void frmAlarmSettings::save()
{
    // Checks again rather than relying on the button's state.
    const Reading reading = read();
    if (!reading.problems.isEmpty())
        return;
    const Outcome written = AlarmSettingsFile::save(m_path, reading.settings);
    if (!written.ok) {
        m_lblSaveFailure->setText(
            QStringLiteral("Not saved: %1: %2").arg(QFileInfo(m_path).fileName(), written.reason));
        m_lblSaveFailure->show();
        return;
    }
    // Emitted before accept(), while the dialog still exists; the signal carries exactly what was
    // written.
    emit saved(reading.settings);
    accept();
}
