#include "panel/Panel1.h"

#include "core/StatusLine.h"
#include "panel/PanelLink.h"
#include "ui/Colours.h"
#include "ui/DesignLayout.h"
#include "ui/ElidingLabel.h"
#include "ui/Twips.h"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>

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

Panel1::Panel1(const AppContext &context, StatusLine &statusLine, const PortFactory &makePort,
               QWidget *parent)
    : QWidget(parent)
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

    m_lblPanelNaziv = place(elidingLabel(this, QStringLiteral("lblNaziv"), QStringLiteral("--")),
                            480, 1800, 10455, 255);
    m_lblPanelNaziv->setAlignment(Qt::AlignCenter);
    QFont panelNaziv = m_lblPanelNaziv->font();
    panelNaziv.setPointSizeF(9.75);
    m_lblPanelNaziv->setFont(panelNaziv);
    m_lblPanelNaziv->setStyleSheet(QStringLiteral(
        "QLabel { color: rgb(192,192,192); background: black; font-weight: bold; }"));

    buildEditor();

    m_link = new PanelLink(context, statusLine, makePort, this);
    connect(&statusLine, &StatusLine::changed, this, &Panel1::showStatus);
    connect(&m_link->protocol(), &PanelProtocol::valueStored, this, &Panel1::showValue);
    connect(m_link, &PanelLink::settingsShown, this, &Panel1::showSettings);
    connect(m_link, &PanelLink::editorClosed, m_FrameSet, &QWidget::hide);
    connect(m_link, &PanelLink::logWritten, this, &Panel1::logWritten);
    connect(m_link, &PanelLink::valueState, this, &Panel1::showValueState);
    showStatus(statusLine.shownStatus());

    // Given less room than its design (a small screen, a large scale
    // factor), the window shrinks as a whole rather than losing its edges.
    new DesignLayout(*this, size());
}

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

        m_lblTemp[i] = place(label(box, QStringLiteral("lblTemp") + n, QStringLiteral("--")), 210,
                             210, 2115, 645);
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

void Panel1::load()
{
    m_link->load();
}

void Panel1::SendRequest(int n)
{
    m_link->SendRequest(n);
}

void Panel1::showEditor()
{
    m_FrameSet->show();
    m_FrameSet->raise();
    // Typing goes into the editor, from its first field.
    m_txtCom->setFocus(Qt::OtherFocusReason);
    m_txtCom->selectAll();
}

void Panel1::cancelEditor()
{
    showSettings(m_link->settings());
    m_FrameSet->hide();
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
    return m_lblReason->text();
}

void Panel1::showStatus(const PanelStatus &status)
{
    m_lblPoruka->setFullText(status.text);
    m_lblPoruka->setPlainToolTip(status.toolTip);
    if (m_lblReason->text() != status.reason) {
        m_lblReason->setText(status.reason);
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
    m_txtBaud->setText(settings.Baud);
    m_txtID->setText(settings.ID);
    m_txtNaziv->setText(settings.Naziv);
    m_lblPanelNaziv->setFullText(settings.Naziv);
}

void Panel1::showValue(int k, const QString &text)
{
    m_lblTemp[k - 1]->setText(text);
}

void Panel1::setSamplingStopped(bool stopped)
{
    m_link->setSamplingStopped(stopped);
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
    // the temperature now.
    const QColor colour = Colours::probesOnScreen()[size_t(k - 1)];
    m_lblTemp[k - 1]->setStyleSheet(
        QStringLiteral("QLabel { color: %1; background: black; border: 1px solid grey; }")
            .arg(Colours::styleText(m_stale[size_t(k - 1)] ? Colours::stale(colour) : colour)));
}
