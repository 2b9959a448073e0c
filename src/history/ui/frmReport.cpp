/*
 * Builds a report for a range of days on a worker thread and enables Print and Save as PDF only
 * once that report exists. Every change of dates goes through make(). It bumps a request counter
 * and either starts a thread or, if one is still running, marks a pending request. The thread
 * posts its result back to taken(), which ignores answers to older requests. When the thread ends,
 * its finished handler starts the pending request, if any, with the dates shown by then.
 * followState() turns the current report, failure or wait into the button states and the status
 * text.
 */
#include "history/ui/frmReport.h"

#include "history/ReportText.h"
#include "history/ScheduledReport.h"
#include "history/ui/DayFields.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

frmReport::frmReport(Setup setup, const QDate &today, QWidget *parent)
    : QDialog(parent), m_makeSetup(std::move(setup)), m_today(today)
{
    setObjectName(QStringLiteral("frmReport"));
    setWindowTitle(QStringLiteral("Report"));
    // This is the default chooser, which setFileChooser can replace; an empty path means Cancel,
    // so the save handler emits nothing.
    m_chooseFile = [this](const QString &suggested) {
        return QFileDialog::getSaveFileName(this, QStringLiteral("Save report as PDF"), suggested,
                                            QStringLiteral("PDF document (*.pdf)"));
    };

    const auto button = [this](const char *name, const QString &caption) {
        auto *made = new QPushButton(caption, this);
        made->setObjectName(QLatin1String(name));
        // With this off, no button becomes the dialog's default by taking focus, so Enter does not
        // press Print or Close.
        made->setAutoDefault(false);
        return made;
    };
    QPushButton *week = button("cmdLastWeek", QStringLiteral("Last &week"));
    connect(week, &QPushButton::clicked, this, [this] {
        const auto [from, to] = ScheduledReport::lastWeek(m_today);
        setRange(from, to);
    });
    QPushButton *month = button("cmdLastMonth", QStringLiteral("Last &month"));
    connect(month, &QPushButton::clicked, this, [this] {
        const auto [from, to] = ScheduledReport::lastMonth(m_today);
        setRange(from, to);
    });
    m_print = button("cmdPrint", QStringLiteral("&Print"));
    connect(m_print, &QPushButton::clicked, this, [this] {
        if (m_report)
            emit printAsked(*m_report, m_setup);
    });
    m_save = button("cmdSavePdf", QStringLiteral("&Save as PDF..."));
    connect(m_save, &QPushButton::clicked, this, [this] {
        if (!m_report)
            return;
        // The suggested name holds both ends of the range as six-digit yyMMdd stamps, from first
        // and to second.
        const QString file = m_chooseFile(QStringLiteral("report-%1-%2.pdf")
                                              .arg(from().toString(QStringLiteral("yyMMdd")),
                                                   to().toString(QStringLiteral("yyMMdd"))));
        if (!file.isEmpty())
            emit saveAsked(*m_report, m_setup, file);
    });
    QPushButton *close = button("cmdClose", QStringLiteral("Close"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("lblStatus"));
    m_status->setWordWrap(true);

    auto *dates = new QHBoxLayout;
    m_dates = new DayFields(this, dates);
    // Any edit of either day remakes the report, so the buttons are disabled until the new one
    // arrives.
    connect(m_dates, &DayFields::changed, this, &frmReport::make);
    dates->addSpacing(12);
    dates->addWidget(week);
    dates->addWidget(month);
    dates->addStretch();
    auto *actions = new QHBoxLayout;
    actions->addStretch();
    actions->addWidget(m_print);
    actions->addWidget(m_save);
    actions->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(dates);
    layout->addWidget(m_status);
    layout->addLayout(actions);
    resize(640, sizeHint().height());

    // Setting the initial range also starts the first report at once.
    const auto [from, to] = ScheduledReport::lastWeek(m_today);
    setRange(from, to);
}

frmReport::~frmReport()
{
    // The thread reads files only; it is let finish, its answer dropped.
    if (m_thread) {
        // Its end is not told to this window any more: it goes here.
        m_thread->wait();
        delete m_thread;
    }
}

void frmReport::setRange(const QDate &from, const QDate &to)
{
    m_dates->set(from, to);
    make();
}

QDate frmReport::from() const
{
    return m_dates->from();
}

QDate frmReport::to() const
{
    return m_dates->to();
}

QString frmReport::statusText() const
{
    return m_status->text();
}

void frmReport::make()
{
    m_report.reset();
    m_failure.clear();
    // This is bumped before the range check, so an invalid range also voids any answer still being
    // made.
    ++m_request;
    if (from() > to()) {
        m_failure = QStringLiteral("The first day is after the last day.");
        followState();
        return;
    }
    // One report is made at a time; the newest ask goes next.
    m_pending = true;
    if (m_thread) {
        followState();
        return;
    }
    m_pending = false;
    const quint64 request = m_request;
    // The setup is taken when the thread starts, so print and save use the setup of the report
    // last asked for.
    m_setup = m_makeSetup(from(), to());
    QPointer<frmReport> self(this);
    // The request number is captured by value, so taken() can tell whether this answer is still
    // the current one.
    m_thread = QThread::create([self, asked = m_setup.request, request] {
        PeriodReport::Result report = PeriodReport::make(asked);
        QMetaObject::invokeMethod(
            self,
            [self, report = std::move(report), request]() mutable {
                // The QPointer is null if the window was destroyed before the queued call ran, and
                // the result is then dropped.
                if (self)
                    self->taken(std::move(report), request);
            },
            Qt::QueuedConnection);
    });
    // deleteLater is used because this handler runs from the thread's own finished signal.
    connect(m_thread, &QThread::finished, this, [this] {
        m_thread->deleteLater();
        m_thread = nullptr;
        if (m_pending) {
            m_pending = false;
            make();
        }
    });
    m_thread->start();
    followState();
}

void frmReport::taken(PeriodReport::Result report, quint64 request)
{
    // Example: the thread for request 3 is running when the dates change, so m_request becomes 4.
    // The answer tagged 3 is dropped, and the pending make() runs when the thread ends.
    if (request != m_request)
        return;
    // Any status other than Made leaves m_report empty, and the result's message is shown instead.
    if (report.status == PeriodReport::Result::Status::Made)
        m_report = std::move(report);
    else
        m_failure = report.message;
    followState();
    emit reportReady();
}

void frmReport::followState()
{
    const bool ready = m_report.has_value();
    m_print->setEnabled(ready);
    m_save->setEnabled(ready);
    if (ready) {
        // The first line sums up the days, completeness, gap count and alarm days; any
        // damaged-days lines follow it.
        QStringList lines{
            ReportText::days(from(), to()) + QStringLiteral(": ") +
            ReportText::completeness(*m_report) + QStringLiteral(", ") +
            ReportText::counted(qint64(m_report->gaps.size()), "gap", "gaps") +
            QStringLiteral(", ") +
            (m_report->alarms.empty()
                 ? QStringLiteral("no alarms")
                 : QStringLiteral("alarms on ") +
                       ReportText::counted(qint64(m_report->alarms.size()), "day", "days"))};
        // Below it, the days read without their damaged lines.
        lines << ReportText::damagedDays(*m_report);
        m_status->setText(lines.join(QLatin1Char('\n')));
    } else if (!m_failure.isEmpty())
        m_status->setText(m_failure);
    else
        m_status->setText(
            QStringLiteral("Making the report of %1...").arg(ReportText::days(from(), to())));
}
