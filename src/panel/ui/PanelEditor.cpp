#include "panel/ui/PanelEditor.h"

#include "panel/PortTest.h"
#include "panel/SerialDeviceList.h"
#include "panel/SystemSerialDevices.h"
#include "ui/FittingLabel.h"
#include "ui/Twips.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <algorithm>
#include <iterator>
#include <utility>

namespace {
template <typename W> W *place(W *widget, int left, int top, int width, int height)
{
    widget->setGeometry(Twips::rect(left, top, width, height, widget));
    return widget;
}

QLineEdit *textBox(QWidget *parent, const QString &name)
{
    auto *t = new QLineEdit(parent);
    t->setObjectName(name);
    t->setAlignment(Qt::AlignCenter);
    return t;
}
} // namespace

PanelEditor::PanelEditor(const QString &programFolder, const PortFactory &makePort,
                         PortInUse portInUse, QWidget *parent)
    : QGroupBox(QStringLiteral("Set"), parent), m_programFolder(programFolder),
      m_portInUse(std::move(portInUse)), m_devices(SystemSerialDevices::fromEnvironment())
{
    setObjectName(QStringLiteral("FrameSet"));
    setStyleSheet(QStringLiteral(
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
        auto *box = place(new QGroupBox(QLatin1String(f.caption), this), f.left, 240, f.width, 615);
        box->setObjectName(QLatin1String(f.frameName));
        *f.box = place(textBox(box, QLatin1String(f.boxName)), f.boxLeft, 240, f.boxWidth, 285);
    }

    m_C_SetExit = place(new QPushButton(QStringLiteral("Save-Close"), this), 8520, 840, 1680, 480);
    m_C_SetExit->setObjectName(QStringLiteral("C_SetExit"));
    connect(m_C_SetExit, &QPushButton::clicked, this, &PanelEditor::saveClose);

    auto *cancelButton =
        place(new QPushButton(QStringLiteral("Cancel"), this), 6720, 840, 1680, 480);
    cancelButton->setObjectName(QStringLiteral("cmdCancel"));
    connect(cancelButton, &QPushButton::clicked, this, &PanelEditor::cancel);
    // The row under the fields: the ports found, and a test of the one in
    // COM; what the test found sits beside the fields.
    m_cboPorts = place(new QComboBox(this), 240, 930, 4935, 345);
    m_cboPorts->setObjectName(QStringLiteral("cboPorts"));
    // Stable names are long: the list opens as wide as its longest line.
    m_cboPorts->view()->setTextElideMode(Qt::ElideNone);
    connect(m_cboPorts, &QComboBox::activated, this, &PanelEditor::choosePort);
    // The chosen line, cut to the closed list's width, is whole in its tooltip.
    connect(m_cboPorts, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_cboPorts->setToolTip(index < 0 ? QString()
                                         : m_cboPorts->itemData(index, Qt::ToolTipRole).toString());
    });
    connect(m_txtCom, &QLineEdit::textChanged, this, &PanelEditor::selectTypedPort);

    m_cmdTest = place(new QPushButton(QStringLiteral("Test"), this), 5280, 840, 1320, 480);
    m_cmdTest->setObjectName(QStringLiteral("cmdTest"));
    m_cmdTest->setToolTip(QStringLiteral("Asks the port in COM for V01 at the rate and address "
                                         "typed, and shows the answer."));
    connect(m_cmdTest, &QPushButton::clicked, this, &PanelEditor::testPort);

    // The answer is a sentence or two in a small box: it wraps, and a long
    // one is drawn smaller rather than cut; whole on its tooltip as well.
    m_lblTest = place(new FittingLabel(QString(), this), 7560, 225, 2760, 630);
    m_lblTest->setObjectName(QStringLiteral("lblTest"));
    m_lblTest->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_lblTest->setStyleSheet(QStringLiteral("QLabel { color: black; font-weight: normal; }"));

    // From the keyboard the editor reads as it is laid out: the fields left
    // to right, then the list, Test, Cancel and Save-Close. Enter in a field
    // saves and closes; on a button it presses that button; on the list it
    // tests the port chosen there.
    QWidget *const order[] = {m_txtCom,   m_txtBaud, m_txtID,      m_txtNaziv,
                              m_cboPorts, m_cmdTest, cancelButton, m_C_SetExit};
    for (size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    for (QLineEdit *field : {m_txtCom, m_txtBaud, m_txtID, m_txtNaziv})
        connect(field, &QLineEdit::returnPressed, this, &PanelEditor::saveClose);
    for (QPushButton *button : {m_cmdTest, cancelButton, m_C_SetExit})
        button->setAutoDefault(true);
    m_cboPorts->installEventFilter(this);
    connect(m_txtCom, &QLineEdit::editingFinished, this, &PanelEditor::showStartOfCom);

    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, &PanelEditor::cancel);
    hide();

    m_portTest = new PortTest(makePort, this);
    connect(m_portTest, &PortTest::finished, this, &PanelEditor::showTestResult);
    m_deviceWatcher = new QFileSystemWatcher(this);
    m_devicesSettle = new QTimer(this);
    m_devicesSettle->setSingleShot(true);
    m_devicesSettle->setInterval(300);
    connect(m_devicesSettle, &QTimer::timeout, this, &PanelEditor::refreshPorts);
    auto settle = [this] { m_devicesSettle->start(); };
    connect(m_deviceWatcher, &QFileSystemWatcher::directoryChanged, this, settle);
}

PanelEditor::~PanelEditor() = default;

void PanelEditor::setSettings(const PanelSettings &settings)
{
    m_settings = settings;
    m_txtCom->setText(settings.Com);
    showStartOfCom();
    m_txtBaud->setText(settings.Baud);
    m_txtID->setText(settings.ID);
    m_txtNaziv->setText(settings.Naziv);
}

PanelSettings PanelEditor::edited() const
{
    PanelSettings edited;
    edited.Com = m_txtCom->text();
    edited.Baud = m_txtBaud->text();
    edited.Naziv = m_txtNaziv->text();
    edited.ID = m_txtID->text();
    return edited;
}

void PanelEditor::open()
{
    m_lblTest->clear();
    refreshPorts();
    watchDevices(true);
    show();
    raise();
    // Typing goes into the editor, from its first field, which shows the
    // start of its text (all of it chosen, so typing replaces it).
    m_txtCom->setFocus(Qt::OtherFocusReason);
    const int length = int(m_txtCom->text().size());
    m_txtCom->setSelection(length, -length);
}

void PanelEditor::setNote(const QString &text)
{
    m_lblTest->setText(text);
}

void PanelEditor::showStartOfCom()
{
    m_txtCom->setCursorPosition(0);
}

void PanelEditor::cancel()
{
    setSettings(m_settings);
    putAway();
}

void PanelEditor::putAway()
{
    watchDevices(false);
    hide();
}

void PanelEditor::saveClose()
{
    emit saveCloseWanted(edited());
}

void PanelEditor::setDeviceSource(std::unique_ptr<SerialDeviceSource> source)
{
    const bool watching = !m_deviceWatcher->directories().isEmpty();
    watchDevices(false);
    m_devices = std::move(source);
    if (watching)
        watchDevices(true);
    refreshPorts();
}

void PanelEditor::watchDevices(bool on)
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

void PanelEditor::refreshPorts()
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

void PanelEditor::selectTypedPort()
{
    m_cboPorts->setCurrentIndex(m_cboPorts->findData(m_txtCom->text().trimmed()));
    // A stable name is longer than the field; it is read whole here.
    m_txtCom->setToolTip(m_txtCom->text());
}

void PanelEditor::choosePort(int index)
{
    const QString com = m_cboPorts->itemData(index).toString();
    if (com.isEmpty())
        return;
    m_txtCom->setText(com);
    showStartOfCom();
}

void PanelEditor::testPort()
{
    // One test at a time. Test keeps the focus meanwhile: a button that went
    // grey would hand it on, and Enter would then press Cancel.
    if (m_portTest->running())
        return;
    const QString com = m_txtCom->text();
    const QString inUse = m_portInUse ? m_portInUse(com) : QString();
    if (!inUse.isEmpty()) {
        showTestResult(true, inUse);
        return;
    }
    m_cmdTest->setText(QStringLiteral("Testing..."));
    m_lblTest->setText(QStringLiteral("Asking %1V01 on COM %2...").arg(m_txtID->text(), com));
    m_lblTest->setToolTip(QString());
    m_portTest->start(com, m_txtBaud->text(), m_txtID->text());
}

void PanelEditor::showTestResult(bool answered, const QString &text)
{
    m_cmdTest->setText(QStringLiteral("Test"));
    m_lblTest->setText(text);
    m_lblTest->setToolTip(text);
    m_lblTest->setStyleSheet(
        QStringLiteral("QLabel { color: %1; font-weight: normal; }")
            .arg(answered ? QStringLiteral("rgb(0, 96, 0)") : QStringLiteral("rgb(160, 0, 0)")));
}

bool PanelEditor::eventFilter(QObject *watched, QEvent *event)
{
    // Enter on the closed list tests the port chosen there (open, the list
    // takes it as the choice).
    if (watched == m_cboPorts && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            testPort();
            return true;
        }
    }
    return QGroupBox::eventFilter(watched, event);
}
