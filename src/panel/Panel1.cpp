#include "panel/Panel1.h"

#include "core/StatusLine.h"
#include "panel/PanelLink.h"
#include "panel/PortTest.h"
#include "panel/SerialDeviceList.h"
#include "panel/SystemSerialDevices.h"
#include "ui/Colours.h"
#include "ui/DesignLayout.h"
#include "ui/ElidingLabel.h"
#include "ui/FittingLabel.h"
#include "ui/Twips.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <algorithm>
#include <iterator>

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

QLineEdit *textBox(QWidget *parent, const QString &name)
{
    auto *t = new QLineEdit(parent);
    t->setObjectName(name);
    t->setAlignment(Qt::AlignCenter);
    return t;
}
} // namespace

Panel1::Panel1(const AppContext &context, StatusLine &statusLine, PanelLink &link,
               const PortFactory &makePort, QWidget *parent)
    : QWidget(parent), m_programFolder(context.paths.programFolder()), m_link(&link),
      m_devices(SystemSerialDevices::fromEnvironment())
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

    buildEditor();

    m_portTest = new PortTest(makePort, this);
    connect(m_portTest, &PortTest::finished, this, &Panel1::showTestResult);
    m_deviceWatcher = new QFileSystemWatcher(this);
    m_devicesSettle = new QTimer(this);
    m_devicesSettle->setSingleShot(true);
    m_devicesSettle->setInterval(300);
    connect(m_devicesSettle, &QTimer::timeout, this, &Panel1::refreshPorts);
    auto settle = [this] { m_devicesSettle->start(); };
    connect(m_deviceWatcher, &QFileSystemWatcher::directoryChanged, this, settle);

    connect(&statusLine, &StatusLine::changed, this, &Panel1::showStatus);
    connect(&m_link->protocol(), &PanelProtocol::valueStored, this, &Panel1::showValue);
    connect(m_link, &PanelLink::settingsShown, this, &Panel1::showSettings);
    connect(m_link, &PanelLink::editorClosed, this, &Panel1::hideEditor);
    connect(m_link, &PanelLink::portsWanted, this, [this] {
        showEditor();
        // A port that would not open is no panel that kept silent: the
        // reason beside the status line says why.
        const bool opened = m_link->port() && m_link->port()->isOpen();
        m_lblTest->setText(
            (opened ? QStringLiteral("No panel answered on COM %1: ")
                    : QStringLiteral("COM %1 could not be opened (the reason is beside the status "
                                     "line): "))
                .arg(m_link->settings().Com) +
            QStringLiteral("choose its port, Test it, then Save-Close."));
    });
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

void Panel1::buildEditor()
{
    m_FrameSet = place(frame(this, QStringLiteral("FrameSet"), QStringLiteral("Set")), 480, 480,
                       10440, 1575);
    m_FrameSet->setStyleSheet(QStringLiteral(
        "QGroupBox#FrameSet { background: palette(button); color: black; font-weight: bold; }"
        "QGroupBox#FrameSet QGroupBox { color: black; font-weight: normal; }"));

    struct Field
    {
        const char *frameName;
        const char *caption;
        int left, width;
        const char *boxName;
        int boxLeft, boxWidth;
        QLineEdit **box;
    };
    const Field fields[] = {
        {"FrameCom", "COM:", 240, 1095, "txtCom", 375, 600, &m_txtCom},
        {"FrameBaud", "BAUD:", 1440, 975, "txtBaud", 135, 720, &m_txtBaud},
        {"FrameID", "ID:", 2520, 975, "txtID", 135, 720, &m_txtID},
        {"FrameNaziv", "User label for panel:", 3600, 3855, "txtNaziv", 120, 3615, &m_txtNaziv},
    };
    for (const Field &f : fields) {
        QGroupBox *box =
            place(frame(m_FrameSet, QLatin1String(f.frameName), QLatin1String(f.caption)), f.left,
                  240, f.width, 615);
        *f.box = place(textBox(box, QLatin1String(f.boxName)), f.boxLeft, 240, f.boxWidth, 285);
    }

    m_C_SetExit =
        place(new QPushButton(QStringLiteral("Save-Close"), m_FrameSet), 8520, 840, 1680, 480);
    m_C_SetExit->setObjectName(QStringLiteral("C_SetExit"));
    connect(m_C_SetExit, &QPushButton::clicked, this, &Panel1::C_SetExit_Click);

    auto *cancel =
        place(new QPushButton(QStringLiteral("Cancel"), m_FrameSet), 6720, 840, 1680, 480);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(cancel, &QPushButton::clicked, this, &Panel1::cancelEditor);
    // The row under the fields: the ports found, and a test of the one in
    // COM; what the test found sits beside the fields.
    m_cboPorts = place(new QComboBox(m_FrameSet), 240, 930, 4935, 345);
    m_cboPorts->setObjectName(QStringLiteral("cboPorts"));
    // Stable names are long: the list opens as wide as its longest line.
    m_cboPorts->view()->setTextElideMode(Qt::ElideNone);
    connect(m_cboPorts, &QComboBox::activated, this, &Panel1::choosePort);
    // The chosen line, cut to the closed list's width, is whole in its tooltip.
    connect(m_cboPorts, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_cboPorts->setToolTip(index < 0 ? QString()
                                         : m_cboPorts->itemData(index, Qt::ToolTipRole).toString());
    });
    connect(m_txtCom, &QLineEdit::textChanged, this, &Panel1::selectTypedPort);

    m_cmdTest = place(new QPushButton(QStringLiteral("Test"), m_FrameSet), 5280, 840, 1320, 480);
    m_cmdTest->setObjectName(QStringLiteral("cmdTest"));
    m_cmdTest->setToolTip(QStringLiteral("Asks the port in COM for V01 at the rate and address "
                                         "typed, and shows the answer."));
    connect(m_cmdTest, &QPushButton::clicked, this, &Panel1::testPort);

    // The answer is a sentence or two in a small box: it wraps, and a long
    // one is drawn smaller rather than cut; whole on its tooltip as well.
    m_lblTest = place(new FittingLabel(QString(), m_FrameSet), 7560, 225, 2760, 630);
    m_lblTest->setObjectName(QStringLiteral("lblTest"));
    m_lblTest->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_lblTest->setStyleSheet(QStringLiteral("QLabel { color: black; font-weight: normal; }"));

    // From the keyboard the editor reads as it is laid out: the fields left
    // to right, then the list, Test, Cancel and Save-Close. Enter in a field
    // saves and closes; on a button it presses that button; on the list it
    // tests the port chosen there.
    QWidget *const order[] = {m_txtCom,   m_txtBaud, m_txtID, m_txtNaziv,
                              m_cboPorts, m_cmdTest, cancel,  m_C_SetExit};
    for (size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    for (QLineEdit *field : {m_txtCom, m_txtBaud, m_txtID, m_txtNaziv})
        connect(field, &QLineEdit::returnPressed, this, &Panel1::C_SetExit_Click);
    for (QPushButton *button : {m_cmdTest, cancel, m_C_SetExit})
        button->setAutoDefault(true);
    m_cboPorts->installEventFilter(this);
    connect(m_txtCom, &QLineEdit::editingFinished, this, &Panel1::showStartOfCom);

    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), m_FrameSet);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, &Panel1::cancelEditor);
    m_FrameSet->hide();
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
    m_lblTest->clear();
    refreshPorts();
    watchDevices(true);
    m_FrameSet->show();
    m_FrameSet->raise();
    // Typing goes into the editor, from its first field, which shows the
    // start of its text (all of it chosen, so typing replaces it).
    m_txtCom->setFocus(Qt::OtherFocusReason);
    const int length = int(m_txtCom->text().size());
    m_txtCom->setSelection(length, -length);
}

void Panel1::showStartOfCom()
{
    m_txtCom->setCursorPosition(0);
}

void Panel1::cancelEditor()
{
    showSettings(m_link->settings());
    hideEditor();
}

void Panel1::hideEditor()
{
    watchDevices(false);
    m_FrameSet->hide();
}

void Panel1::setDeviceSource(std::unique_ptr<SerialDeviceSource> source)
{
    const bool watching = !m_deviceWatcher->directories().isEmpty();
    watchDevices(false);
    m_devices = std::move(source);
    if (watching)
        watchDevices(true);
    refreshPorts();
}

void Panel1::watchDevices(bool on)
{
    if (!m_deviceWatcher->directories().isEmpty())
        m_deviceWatcher->removePaths(m_deviceWatcher->directories());
    if (!on || !m_devices)
        return;
    // The data folder too: a COMn link made or removed there.
    QStringList folders = m_devices->watched();
    folders << m_programFolder;
    for (const QString &folder : std::as_const(folders)) {
        if (QFileInfo(folder).isDir())
            m_deviceWatcher->addPath(folder);
    }
}

void Panel1::refreshPorts()
{
    if (!m_devices)
        return;
    const QList<SerialDeviceList::Entry> entries =
        SerialDeviceList::read(*m_devices, m_programFolder);
    m_cboPorts->clear();
    for (const SerialDeviceList::Entry &entry : entries) {
        m_cboPorts->addItem(entry.text(), entry.com);
        m_cboPorts->setItemData(m_cboPorts->count() - 1,
                                entry.line().replace(QLatin1Char('\t'), QLatin1Char('\n')),
                                Qt::ToolTipRole);
    }
    m_cboPorts->setPlaceholderText(
        entries.isEmpty() ? QStringLiteral("No serial ports found")
                          : QStringLiteral("Serial ports found: %1").arg(entries.size()));
    int widest = 0;
    const QFontMetrics metrics(m_cboPorts->view()->font());
    for (const SerialDeviceList::Entry &entry : entries)
        widest = std::max(widest, metrics.horizontalAdvance(entry.text()));
    m_cboPorts->view()->setMinimumWidth(widest + 40);
    // A folder made since (/dev/serial/by-id with the first adapter) is
    // watched from now on.
    if (!m_deviceWatcher->directories().isEmpty())
        watchDevices(true);
    selectTypedPort();
}

void Panel1::selectTypedPort()
{
    m_cboPorts->setCurrentIndex(m_cboPorts->findData(m_txtCom->text().trimmed()));
    // A stable name is longer than the field; it is read whole here.
    m_txtCom->setToolTip(m_txtCom->text());
}

void Panel1::choosePort(int index)
{
    const QString com = m_cboPorts->itemData(index).toString();
    if (com.isEmpty())
        return;
    m_txtCom->setText(com);
    showStartOfCom();
}

void Panel1::testPort()
{
    // One test at a time. Test keeps the focus meanwhile: a button that went
    // grey would hand it on, and Enter would then press Cancel.
    if (m_portTest->running())
        return;
    const QString com = m_txtCom->text();
    const QString inUse = m_link->portInUse(com);
    if (!inUse.isEmpty()) {
        showTestResult(true, inUse);
        return;
    }
    m_cmdTest->setText(QStringLiteral("Testing..."));
    m_lblTest->setText(QStringLiteral("Asking %1V01 on COM %2...").arg(m_txtID->text(), com));
    m_lblTest->setToolTip(QString());
    m_portTest->start(com, m_txtBaud->text(), m_txtID->text());
}

void Panel1::showTestResult(bool answered, const QString &text)
{
    m_cmdTest->setText(QStringLiteral("Test"));
    m_lblTest->setText(text);
    m_lblTest->setToolTip(text);
    m_lblTest->setStyleSheet(
        QStringLiteral("QLabel { color: %1; font-weight: normal; }")
            .arg(answered ? QStringLiteral("rgb(0, 96, 0)") : QStringLiteral("rgb(160, 0, 0)")));
}

void Panel1::C_SetExit_Click()
{
    PanelSettings edited;
    edited.Com = m_txtCom->text();
    edited.Baud = m_txtBaud->text();
    edited.Naziv = m_txtNaziv->text();
    edited.ID = m_txtID->text();
    m_link->SaveClose(edited);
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
    m_txtCom->setText(settings.Com);
    showStartOfCom();
    m_txtBaud->setText(settings.Baud);
    m_txtID->setText(settings.ID);
    m_txtNaziv->setText(settings.Naziv);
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
    // Enter on the closed list tests the port chosen there (open, the list
    // takes it as the choice).
    if (watched == m_cboPorts && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            testPort();
            return true;
        }
    }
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
