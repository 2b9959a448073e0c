/*
 * Builds and runs the MQTT settings dialog. load() fills the widgets from an MqttSettings value
 * and a list of problems, and settings() reads the shown values back into a new MqttSettings. Save
 * only emits saved() with those values and leaves closing or showSaveFailure() to the caller. Test
 * connection hands the shown values to the MqttConnectionCheck child, whose finished signal ends
 * in showTestResult(). The one result label under the form is shared by test progress, test
 * answers and save failures, so each new message replaces the last.
 */
#include "app/frmMqtt.h"

#include "mqtt/MqttConnectionCheck.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
// The port spin box takes 1 to this value, so a stored port outside that range is clamped when
// loaded.
constexpr int HighestPort = 65535;
// A max rate of 0, the spin box's minimum, shows its special text "no limit" instead of a number.
constexpr int HighestRate = 1000000;
const QString Red = QStringLiteral("color: #b00000;");
const QString Green = QStringLiteral("color: #006000;");

// Sets the object name and returns the same pointer, so a widget can be created, named and stored
// in one expression.
template <typename W> W *named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}
} // namespace

// With CustomizeWindowHint only the listed hints apply: a title bar, a system menu and a close
// button. The connection check is a child of the dialog and is deleted with it.
frmMqtt::frmMqtt(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_check(new MqttConnectionCheck(this))
{
    setObjectName(QStringLiteral("frmMqtt"));
    setWindowTitle(QStringLiteral("MQTT settings"));
    // Modal to the main window only: sampling and publishing go on behind it.
    setWindowModality(Qt::WindowModal);

    m_lblProblems = named(new QLabel(this), "lblProblems");
    m_lblProblems->setWordWrap(true);
    m_lblProblems->setTextFormat(Qt::PlainText);
    m_lblProblems->setStyleSheet(Red);
    m_lblProblems->hide();

    m_txtHost = named(new QLineEdit(this), "txtHost");
    m_txtHost->setPlaceholderText(QStringLiteral("empty: nothing is published"));
    m_txtPort = named(new QSpinBox(this), "txtPort");
    m_txtPort->setRange(1, HighestPort);
    m_txtTopic = named(new QLineEdit(this), "txtTopic");
    m_txtClientId = named(new QLineEdit(this), "txtClientId");
    m_txtClientId->setPlaceholderText(QStringLiteral("empty: one the client library makes up"));
    m_txtUsername = named(new QLineEdit(this), "txtUsername");
    m_txtPassword = named(new QLineEdit(this), "txtPassword");
    // Never in the clear, not even on request.
    m_txtPassword->setEchoMode(QLineEdit::Password);
    m_chkTls = named(new QCheckBox(QStringLiteral("&TLS (the broker's certificate checked)"), this),
                     "chkTls");
    m_txtCaFile = named(new QLineEdit(this), "txtCaFile");
    m_txtCaFile->setPlaceholderText(QStringLiteral("empty: the system's certificate authorities"));
    m_cmdCaFile = named(new QPushButton(QStringLiteral("..."), this), "cmdCaFile");
    m_cmdCaFile->setToolTip(QStringLiteral("Choose the CA file"));
    // Keeps Enter from pressing this button while it has focus; Enter is meant to reach Save, the
    // default button.
    m_cmdCaFile->setAutoDefault(false);
    auto *caRow = new QHBoxLayout;
    caRow->addWidget(m_txtCaFile, 1);
    caRow->addWidget(m_cmdCaFile);
    m_cboQos = named(new QComboBox(this), "cboQos");
    m_cboQos->addItem(QStringLiteral("0: at most once"), 0);
    m_cboQos->addItem(QStringLiteral("1: at least once (acknowledged)"), 1);
    m_txtMaxRate = named(new QSpinBox(this), "txtMaxRate");
    m_txtMaxRate->setRange(0, HighestRate);
    m_txtMaxRate->setSpecialValueText(QStringLiteral("no limit"));
    m_txtMaxRate->setSuffix(QStringLiteral(" a second"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("&Host:"), m_txtHost);
    form->addRow(QStringLiteral("&Port:"), m_txtPort);
    form->addRow(QStringLiteral("T&opic:"), m_txtTopic);
    form->addRow(QStringLiteral("&Client ID:"), m_txtClientId);
    form->addRow(QStringLiteral("&Username:"), m_txtUsername);
    form->addRow(QStringLiteral("Pass&word:"), m_txtPassword);
    form->addRow(QString(), m_chkTls);
    // A row of two: its label's key goes to the text.
    auto *caLabel = new QLabel(QStringLiteral("C&A file:"), this);
    caLabel->setBuddy(m_txtCaFile);
    form->addRow(caLabel, caRow);
    form->addRow(QStringLiteral("&QoS:"), m_cboQos);
    form->addRow(QStringLiteral("&Max rate:"), m_txtMaxRate);

    m_lblTest = named(new QLabel(this), "lblTest");
    m_lblTest->setWordWrap(true);
    m_lblTest->setTextFormat(Qt::PlainText);
    m_lblTest->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_cmdTest = named(new QPushButton(QStringLiteral("T&est connection"), this), "cmdTest");
    m_cmdTest->setAutoDefault(false);
    m_cmdSave = named(new QPushButton(QStringLiteral("&Save"), this), "cmdSave");
    m_cmdSave->setDefault(true);
    m_cmdCancel = named(new QPushButton(QStringLiteral("Cancel"), this), "cmdCancel");
    m_cmdCancel->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_cmdTest);
    buttons->addStretch(1);
    buttons->addWidget(m_cmdSave);
    buttons->addWidget(m_cmdCancel);

    auto *all = new QVBoxLayout(this);
    all->addWidget(m_lblProblems);
    all->addLayout(form);
    all->addWidget(m_lblTest);
    all->addLayout(buttons);
    // The minimum width is 70 widths of 'x', so it grows with the font.
    setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('x')) * 70);

    // The CA file row is usable only while TLS is ticked.
    connect(m_chkTls, &QCheckBox::toggled, this, [this](bool on) {
        m_txtCaFile->setEnabled(on);
        m_cmdCaFile->setEnabled(on);
    });
    connect(m_cmdCaFile, &QPushButton::clicked, this, &frmMqtt::chooseCaFile);
    connect(m_cmdTest, &QPushButton::clicked, this, &frmMqtt::testConnection);
    // Save does not close the dialog; the caller either accepts it or calls showSaveFailure().
    connect(m_cmdSave, &QPushButton::clicked, this, [this] { emit saved(settings()); });
    connect(m_cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_check, &MqttConnectionCheck::finished, this, &frmMqtt::showTestResult);

    // Starting from default settings gives every field a value and sets the CA row's enabled
    // state.
    load(MqttSettings{}, {});
}

frmMqtt::~frmMqtt() = default;

void frmMqtt::load(const MqttSettings &settings, const QStringList &problems)
{
    // One bullet a problem: a long one wraps under its own.
    m_lblProblems->setText(problems.isEmpty() ? QString()
                                              : QStringLiteral("\u2022 ") +
                                                    problems.join(QStringLiteral("\n\u2022 ")));
    // With no problems the label is hidden, so it takes no space above the form.
    m_lblProblems->setVisible(!problems.isEmpty());
    m_txtHost->setText(settings.host);
    m_txtPort->setValue(settings.port);
    m_txtTopic->setText(settings.topic);
    m_txtClientId->setText(settings.clientId);
    m_txtUsername->setText(settings.username);
    m_txtPassword->setText(settings.password);
    m_chkTls->setChecked(settings.tls);
    // Set directly because setChecked() emits toggled only on a change. For example, loading tls
    // false into an unchecked box emits nothing, and the CA row would otherwise stay enabled.
    m_txtCaFile->setEnabled(settings.tls);
    m_cmdCaFile->setEnabled(settings.tls);
    // Shown with the platform's separators; settings() turns them back into '/'.
    m_txtCaFile->setText(QDir::toNativeSeparators(settings.caFile));
    // A qos that is neither 0 nor 1 gets index -1 and no item is selected. settings() then reads 0
    // from the empty current data.
    m_cboQos->setCurrentIndex(m_cboQos->findData(settings.qos));
    m_txtMaxRate->setValue(settings.maxRate);
}

MqttSettings frmMqtt::settings() const
{
    MqttSettings s;
    // Host, topic, client ID and CA path are trimmed; username and password are kept exactly as
    // typed.
    s.host = m_txtHost->text().trimmed();
    s.port = m_txtPort->value();
    s.topic = m_txtTopic->text().trimmed();
    s.clientId = m_txtClientId->text().trimmed();
    s.username = m_txtUsername->text();
    s.password = m_txtPassword->text();
    s.tls = m_chkTls->isChecked();
    s.caFile = QDir::fromNativeSeparators(m_txtCaFile->text().trimmed());
    s.qos = m_cboQos->currentData().toInt();
    s.maxRate = m_txtMaxRate->value();
    return s;
}

void frmMqtt::showSaveFailure(const QString &reason)
{
    // Shown in red in the test label, where the next test replaces it.
    m_lblTest->setStyleSheet(Red);
    m_lblTest->setText(QStringLiteral("Not saved: %1").arg(reason));
}

void frmMqtt::testConnection()
{
    const MqttSettings s = settings();
    // Settings that are not enabled are answered at once in red, without starting a check.
    if (!s.enabled()) {
        showTestResult(false, QStringLiteral("No host: give the broker's host first."));
        return;
    }
    // The button stays disabled until showTestResult() runs, so a second check cannot start while
    // one is running.
    m_cmdTest->setEnabled(false);
    // Neutral colour while the attempt is in progress.
    m_lblTest->setStyleSheet(QString());
    m_lblTest->setText(QStringLiteral("Connecting to %1...").arg(s.brokerText()));
    m_check->start(s);
}

bool frmMqtt::testRunning() const
{
    // Also true in the gap after start() while the button is still disabled, before the result
    // arrives.
    return m_check->isRunning() || !m_cmdTest->isEnabled();
}

void frmMqtt::showTestResult(bool connected, const QString &text)
{
    m_cmdTest->setEnabled(true);
    m_lblTest->setStyleSheet(connected ? Green : Red);
    m_lblTest->setText(text);
}

void frmMqtt::chooseCaFile()
{
    const QString chosen = QFileDialog::getOpenFileName(
        this, QStringLiteral("CA file"), QFileInfo(m_txtCaFile->text()).absolutePath(),
        QStringLiteral("Certificates (*.pem *.crt);;All files (*)"));
    // A cancelled file dialog returns an empty string and leaves the current path as it is.
    if (!chosen.isEmpty())
        m_txtCaFile->setText(QDir::toNativeSeparators(chosen));
}
