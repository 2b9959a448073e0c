#include "panel/ui/Panel1.h"

#include "core/StatusLine.h"
#include "panel/PanelLink.h"
#include "panel/SerialDeviceSource.h"
#include "panel/ui/PanelEditor.h"
#include "ui/Colours.h"
#include "ui/DesignLayout.h"
#include "ui/ElidingLabel.h"
#include "ui/FittingLabel.h"
#include "ui/Twips.h"

#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QTimer>
#include <algorithm>

namespace {
template <typename W> W *place(W *widget, int left, int top, int width, int height)
{
    widget->setGeometry(Twips::rect(left, top, width, height, widget));
    return widget;
}

QLabel *label(QWidget *parent, const QString &name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    // Labels, status texts and file names are shown as typed, never as markup.
    l->setTextFormat(Qt::PlainText);
    return l;
}

// A label whose text may be longer than its box: it is cut at its end and
// given in full in its tooltip.
ElidingLabel *elidingLabel(QWidget *parent, const QString &name, const QString &text)
{
    auto *l = new ElidingLabel(text, parent);
    l->setObjectName(name);
    return l;
}

QGroupBox *frame(QWidget *parent, const QString &name, const QString &caption)
{
    auto *f = new QGroupBox(caption, parent);
    f->setObjectName(name);
    return f;
}
} // namespace

Panel1::Panel1(const AppContext &context, StatusLine &statusLine, PanelLink &link,
               const PortFactory &makePort, QWidget *parent)
    : QWidget(parent), m_link(&link)
{
    setObjectName(QStringLiteral("Panel1"));
    setWindowTitle(QStringLiteral("Panel1"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#Panel1 { background: black; }"));
    resize(Twips::size(WidthTwips, HeightTwips, this));

    // A lamp that was never wired: grey border, black fill.
    auto *led = place(new QFrame(this), 120, 120, 255, 255);
    led->setObjectName(QStringLiteral("LedIzlaz"));
    led->setStyleSheet(QStringLiteral("background: black; border: 1px solid grey;"));

    m_lblZaTimer = place(label(this, QStringLiteral("lblZaTimer"), QStringLiteral("Status:")), 480,
                         120, 2535, 255);
    m_lblZaTimer->setStyleSheet(
        QStringLiteral("QLabel { color: white; background: black; font-weight: bold; }"));

    m_lblPoruka = place(elidingLabel(this, QStringLiteral("lblPoruka"), QStringLiteral("Status:")),
                        3120, 120, 7815, 255);
    m_lblPoruka->setAlignment(Qt::AlignCenter);

    buildValueFrames();

    // Beside the status line and the values: why, in words, and what to do.
    m_lblReason =
        place(label(this, QStringLiteral("lblReason"), QString()), 11160, 120, 3615, 1590);
    m_lblReason->setWordWrap(true);
    m_lblReason->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // The newest alarm, under the reason line, on two lines when it needs
    // them; a click opens the list.
    m_lblAlarm = place(label(this, QStringLiteral("lblAlarm"), QString()), 11160, 1740, 3615, 480);
    m_lblAlarm->setTextFormat(Qt::PlainText);
    m_lblAlarm->setWordWrap(true);
    m_lblAlarm->setContentsMargins(4, 0, 2, 0);
    m_lblAlarm->setCursor(Qt::PointingHandCursor);
    m_lblAlarm->installEventFilter(this);
    m_alarmFont = m_lblAlarm->font();
    m_alarmFont.setBold(true);
    m_lblAlarm->hide();
    m_flashTimer = new QTimer(this);
    m_flashTimer->setObjectName(QStringLiteral("flashTimer"));
    m_flashTimer->setInterval(500);
    connect(m_flashTimer, &QTimer::timeout, this, &Panel1::flashStep);

    m_lblPanelNaziv = place(elidingLabel(this, QStringLiteral("lblNaziv"), QStringLiteral("--")),
                            480, 1800, 10455, 255);
    m_lblPanelNaziv->setAlignment(Qt::AlignCenter);
    QFont panelNaziv = m_lblPanelNaziv->font();
    panelNaziv.setPointSizeF(9.75);
    m_lblPanelNaziv->setFont(panelNaziv);
    m_lblPanelNaziv->setStyleSheet(QStringLiteral(
        "QLabel { color: rgb(192,192,192); background: black; font-weight: bold; }"));

    // Over the values, hidden until wanted. What it gives back goes to the
    // link, which puts it away once the settings are saved.
    m_editor = place(new PanelEditor(
                         context.paths.programFolder(), makePort,
                         [this](const QString &com) { return m_link->portInUse(com); }, this),
                     480, 480, 10440, 1575);
    connect(m_editor, &PanelEditor::saveCloseWanted, m_link, &PanelLink::SaveClose);

    connect(&statusLine, &StatusLine::changed, this, &Panel1::showStatus);
    connect(&m_link->protocol(), &PanelProtocol::valueStored, this, &Panel1::showValue);
    connect(m_link, &PanelLink::settingsShown, this, &Panel1::showSettings);
    connect(m_link, &PanelLink::editorClosed, m_editor, &PanelEditor::putAway);
    connect(m_link, &PanelLink::portsWanted, this, &Panel1::askForPort);
    connect(m_link, &PanelLink::valueState, this, &Panel1::showValueState);
    showStatus(statusLine.shownStatus());

    // Given less room than its design (a small screen, a large scale
    // factor), the window shrinks as a whole rather than losing its edges.
    new DesignLayout(*this, size());
}

Panel1::~Panel1() = default;

void Panel1::buildValueFrames()
{
    for (int i = 0; i < 4; ++i) {
        const QString n = QString::number(i + 1);
        QGroupBox *box =
            place(frame(this, QStringLiteral("FrameV0") + n, QStringLiteral("V0%1:").arg(n)),
                  480 + 2640 * i, 420, 2535, 1290);
        box->setStyleSheet(
            QStringLiteral("QGroupBox { background: black; border: 1px solid rgb(64,64,64); "
                           "color: rgb(192,192,192); font-weight: bold; margin-top: 0px; }"
                           "QGroupBox::title { subcontrol-origin: padding; left: 6px; }"));

        m_lblTemp[i] = new FittingLabel(QStringLiteral("--"), box);
        m_lblTemp[i]->setObjectName(QStringLiteral("lblTemp") + n);
        m_lblTemp[i]->setWordWrap(false);
        place(m_lblTemp[i], 210, 210, 2115, 645);
        m_lblTemp[i]->setAlignment(Qt::AlignCenter);
        m_lblTemp[i]->setFrameShape(QFrame::Box);
        QFont digits(QStringLiteral("Arial"));
        digits.setPointSizeF(26.25);
        m_lblTemp[i]->setFont(digits);
        paintValue(i + 1);

        m_lblNaziv[i] =
            place(elidingLabel(box, QStringLiteral("lblNaziv") + n, QStringLiteral("-")), 210, 945,
                  2115, 225);
        m_lblNaziv[i]->setAlignment(Qt::AlignCenter);
        m_lblNaziv[i]->setStyleSheet(QStringLiteral(
            "QLabel { color: palette(button); background: black; font-weight: bold; }"));
    }
}

void Panel1::setNaziv(int k, const QString &text)
{
    if (k >= 1 && k <= 4)
        m_lblNaziv[k - 1]->setFullText(text);
}

QString Panel1::naziv(int k) const
{
    return k >= 1 && k <= 4 ? m_lblNaziv[k - 1]->text() : QString();
}

void Panel1::setCounterText(const QString &text)
{
    m_lblZaTimer->setText(text);
}

QString Panel1::counterText() const
{
    return m_lblZaTimer->text();
}

void Panel1::showEditor()
{
    m_editor->open();
}

void Panel1::askForPort()
{
    showEditor();
    // A port that would not open is no panel that kept silent: the reason
    // beside the status line says why.
    const bool opened = m_link->port() && m_link->port()->isOpen();
    m_editor->setNote(
        (opened ? QStringLiteral("No panel answered on COM %1: ")
                : QStringLiteral("COM %1 could not be opened (the reason is beside the status "
                                 "line): "))
            .arg(m_link->settings().Com) +
        QStringLiteral("choose its port, Test it, then Save-Close."));
}

void Panel1::cancelEditor()
{
    m_editor->cancel();
}

void Panel1::C_SetExit_Click()
{
    m_editor->saveClose();
}

void Panel1::setDeviceSource(std::unique_ptr<SerialDeviceSource> source)
{
    m_editor->setDeviceSource(std::move(source));
}

void Panel1::refreshPorts()
{
    m_editor->refreshPorts();
}

void Panel1::testPort()
{
    m_editor->testPort();
}

QString Panel1::statusText() const
{
    return m_lblPoruka->text();
}

QString Panel1::statusToolTip() const
{
    return m_lblPoruka->plainToolTip();
}

QString Panel1::reasonText() const
{
    return m_reason;
}

void Panel1::showStatus(const PanelStatus &status)
{
    m_lblPoruka->setFullText(status.text);
    m_lblPoruka->setPlainToolTip(status.toolTip);
    if (m_reason != status.reason) {
        m_reason = status.reason;
        // "COM1 -> /dev/ttyUSB0" is never broken at its arrow.
        m_lblReason->setText(
            QString(status.reason).replace(QStringLiteral("->"), QStringLiteral("-\u2060>")));
        // What does not fit the box is in its tooltip, whole.
        m_lblReason->setToolTip(status.reason);
    }
    const bool problem =
        status.background == PanelStatus::PortError || status.background == PanelStatus::NoResponse;
    const QString reasonSheet = QStringLiteral("QLabel { color: %1; background: black; }")
                                    .arg(problem ? QStringLiteral("rgb(255, 160, 160)")
                                                 : QStringLiteral("rgb(192, 192, 192)"));
    if (m_lblReason->styleSheet() != reasonSheet)
        m_lblReason->setStyleSheet(reasonSheet);
    // Every exchange changes the text, seldom the colour; a style sheet set
    // again re-polishes the label even when it is the same, so it is set only
    // when the colour changes. It stays a style sheet rather than a palette:
    // the panel and the main window have style sheets of their own, and
    // moving the panel into the main window would put back the palette the
    // label had when it was first polished.
    const QString sheet = QStringLiteral("QLabel { color: black; background-color: %1; }")
                              .arg(Colours::styleText(Colours::of(status.background)));
    if (m_lblPoruka->styleSheet() != sheet)
        m_lblPoruka->setStyleSheet(sheet);
}

void Panel1::showSettings(const PanelSettings &settings)
{
    m_editor->setSettings(settings);
    m_lblPanelNaziv->setFullText(settings.Naziv);
}

void Panel1::showValue(int k, const QString &text)
{
    m_lblTemp[k - 1]->setText(text);
}

bool Panel1::isStale(int k) const
{
    return k >= 1 && k <= 4 && m_stale[size_t(k - 1)];
}

void Panel1::showValueState(int k, bool stale, const QString &lastReading)
{
    QLabel *digits = m_lblTemp[k - 1];
    digits->setToolTip(stale ? (lastReading.isEmpty()
                                    ? QStringLiteral("No reading yet")
                                    : QStringLiteral("Last reading %1").arg(lastReading))
                             : QString());
    if (m_stale[size_t(k - 1)] == stale)
        return;
    m_stale[size_t(k - 1)] = stale;
    paintValue(k);
}

void Panel1::paintValue(int k)
{
    // An old value keeps its digits, dimmed, so that nobody takes it for
    // the temperature now. An alarm shows as light digits on the alarm
    // colour, blinking while nobody has acknowledged it.
    const QColor colour = Colours::probesOnScreen()[size_t(k - 1)];
    const ValueAlarm alarm = m_valueAlarm[size_t(k - 1)];
    const bool stale = m_stale[size_t(k - 1)];
    const bool lit = alarm == ValueAlarm::Steady || (alarm == ValueAlarm::Flashing && m_flashLit);
    const QColor digits = lit ? Colours::onAlarm(stale) : (stale ? Colours::stale(colour) : colour);
    m_lblTemp[k - 1]->setStyleSheet(
        QStringLiteral("QLabel { color: %1; background: %2; border: %3; }")
            .arg(Colours::styleText(digits),
                 lit ? Colours::styleText(Colours::alarm()) : QStringLiteral("black"),
                 alarm == ValueAlarm::None
                     ? QStringLiteral("1px solid grey")
                     : QStringLiteral("2px solid ") +
                           Colours::styleText(Colours::alarm().lighter(160))));
}

void Panel1::setValueAlarm(int k, ValueAlarm look)
{
    if (k < 1 || k > 4 || m_valueAlarm[size_t(k - 1)] == look)
        return;
    m_valueAlarm[size_t(k - 1)] = look;
    paintValue(k);
    keepFlashing();
}

void Panel1::setAlarmLine(const QString &text, const QString &toolTip, bool flashing)
{
    m_lblAlarm->setText(text);
    m_lblAlarm->setToolTip(toolTip);
    m_lblAlarm->setVisible(!text.isEmpty());
    m_alarmFlashing = flashing && !text.isEmpty();
    fitAlarmLine();
    paintAlarmLine();
    keepFlashing();
}

QString Panel1::alarmLine() const
{
    return m_lblAlarm->isHidden() ? QString() : m_lblAlarm->text();
}

void Panel1::paintAlarmLine()
{
    const bool lit = !m_alarmFlashing || m_flashLit;
    m_lblAlarm->setStyleSheet(
        QStringLiteral("QLabel { color: %1; background: %2; font-weight: bold; }")
            .arg(Colours::styleText(lit ? Colours::onAlarm(false) : Colours::alarm().lighter(180)),
                 lit ? Colours::styleText(Colours::alarm()) : QStringLiteral("black")));
}

void Panel1::fitAlarmLine()
{
    // The whole text, on as many lines as the box holds: the font steps down
    // until it fits (a long value, a window drawn smaller than designed);
    // the tooltip has every alarm in full all the same.
    if (m_lblAlarm->text().isEmpty())
        return;
    const QRect room = m_lblAlarm->contentsRect();
    QFont font = m_alarmFont;
    for (qreal size = font.pointSizeF(); size >= 5; size -= 0.5) {
        font.setPointSizeF(size);
        const QRect needed = QFontMetrics(font).boundingRect(
            room, int(m_lblAlarm->alignment()) | Qt::TextWordWrap, m_lblAlarm->text());
        if (room.contains(needed))
            break;
    }
    if (m_lblAlarm->font() != font)
        m_lblAlarm->setFont(font);
}

void Panel1::keepFlashing()
{
    const bool any = m_alarmFlashing || std::find(m_valueAlarm.begin(), m_valueAlarm.end(),
                                                  ValueAlarm::Flashing) != m_valueAlarm.end();
    if (any && !m_flashTimer->isActive()) {
        m_flashTimer->start();
    } else if (!any && m_flashTimer->isActive()) {
        m_flashTimer->stop();
        if (!m_flashLit)
            flashStep(); // nothing left dark
    }
}

bool Panel1::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_lblAlarm && event->type() == QEvent::MouseButtonRelease)
        emit alarmListWanted();
    if (watched == m_lblAlarm && event->type() == QEvent::Resize)
        fitAlarmLine();
    return QWidget::eventFilter(watched, event);
}

void Panel1::flashStep()
{
    m_flashLit = !m_flashLit;
    for (int k = 1; k <= 4; ++k)
        if (m_valueAlarm[size_t(k - 1)] == ValueAlarm::Flashing)
            paintValue(k);
    paintAlarmLine();
}
