/*
 * Builds one dialog around a single RangeLines::Days source: the quick buttons, the chart's wheel
 * zoom (zoomAsked) and the date fields all end in takeDates, which hands the fields' dates to the
 * RangeChart. Saving and printing read the chart's current from/to back and pass them, with the
 * stored unit and limits, to RangeImage. The chart and the legend labels must exist before
 * setNames runs, since it writes to both.
 */
#include "history/ui/frmRange.h"

#include "history/ReportText.h"
#include "history/ui/DayFields.h"
#include "history/ui/RangeChart.h"
#include "history/ui/RangeImage.h"
#include "ui/Colours.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

frmRange::frmRange(RangeLines::Days days, const QDate &today, QWidget *parent)
    : QDialog(parent), m_days(std::move(days)), m_today(today)
{
    setObjectName(QStringLiteral("frmRange"));
    setWindowTitle(QStringLiteral("Range"));
    // The default chooser; setFileChooser can replace it, and an empty answer counts as Cancel.
    m_chooseFile = [this](const QString &suggested) {
        return QFileDialog::getSaveFileName(this, QStringLiteral("Save as image"), suggested,
                                            QStringLiteral("PNG picture (*.png);;SVG picture "
                                                           "(*.svg);;PDF page (*.pdf)"));
    };

    // Each quick choice ends today and counts back count - 1 days, so 7 covers today and the six
    // days before it, seven days in all.
    const auto quick = [this](const char *name, const QString &caption, int count) {
        auto *button = new QPushButton(caption, this);
        button->setObjectName(QLatin1String(name));
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this,
                [this, count] { showRange(m_today.addDays(1 - count), m_today); });
        return button;
    };
    QPushButton *week = quick("cmdDays7", QStringLiteral("&7 days"), 7);
    QPushButton *month = quick("cmdDays30", QStringLiteral("&30 days"), 30);
    QPushButton *year = quick("cmdYear", QStringLiteral("1 &year"), 365);
    auto *print = new QPushButton(QStringLiteral("&Print"), this);
    print->setObjectName(QStringLiteral("cmdPrint"));
    print->setAutoDefault(false);
    connect(print, &QPushButton::clicked, this, &frmRange::printAsked);
    auto *save = new QPushButton(QStringLiteral("&Save as image..."), this);
    save->setObjectName(QStringLiteral("cmdSaveImage"));
    save->setAutoDefault(false);
    connect(save, &QPushButton::clicked, this, &frmRange::saveImage);
    auto *close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("cmdClose"));
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    m_chart = new RangeChart(m_days, this);
    connect(m_chart, &RangeChart::zoomAsked, this, &frmRange::showRange);

    // The legend: each probe's name in its colour, on the chart's black.
    auto *legend = new QWidget(this);
    legend->setObjectName(QStringLiteral("legend"));
    legend->setAutoFillBackground(true);
    QPalette black = legend->palette();
    black.setColor(QPalette::Window, Qt::black);
    legend->setPalette(black);
    auto *legendRow = new QHBoxLayout(legend);
    // The left and right margins match RangePainter's LeftRoom (64) and RightRoom (12), so the
    // legend starts where the plot does.
    legendRow->setContentsMargins(64, 2, 12, 2);
    for (size_t k = 0; k < m_legend.size(); ++k) {
        auto *label = new QLabel(legend);
        label->setObjectName(QStringLiteral("lblLegend%1").arg(k + 1));
        // Names are the operator's: never markup.
        label->setTextFormat(Qt::PlainText);
        label->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;")
                                 .arg(Colours::styleText(Colours::probesOnScreen()[k])));
        legendRow->addWidget(label);
        m_legend[k] = label;
    }
    legendRow->addStretch();
    // Fills the legend with the bare V01..V04 until real labels arrive.
    setNames({});

    auto *top = new QHBoxLayout;
    // DayFields adds its own widgets to the top row, so they come before the spacing and buttons
    // added next.
    m_dates = new DayFields(this, top);
    connect(m_dates, &DayFields::changed, this, &frmRange::takeDates);
    top->addSpacing(12);
    top->addWidget(week);
    top->addWidget(month);
    top->addWidget(year);
    top->addStretch();
    top->addWidget(print);
    top->addWidget(save);
    top->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    auto *chart = new QVBoxLayout;
    chart->setSpacing(0);
    chart->addWidget(legend);
    chart->addWidget(m_chart, 1);
    layout->addLayout(chart, 1);
    resize(1100, 560);
    // Opens on the same seven days as the 7 days button: today - 6 through today.
    showRange(m_today.addDays(-6), m_today);
}

void frmRange::setMarks(const ChartMarks &marks)
{
    // Stretches of one day mean nothing across many: the limits only.
    m_marks.limits = marks.limits;
    // m_marks is also what saveImage and print pass on, so the image and the page show the same
    // limits as the chart.
    m_chart->setMarks(m_marks);
}

void frmRange::setUnit(const QString &unit)
{
    m_unit = unit;
    m_chart->setUnit(unit);
}

void frmRange::setNames(const std::array<QString, 4> &labels)
{
    std::array<QString, 4> names;
    for (size_t k = 0; k < names.size(); ++k) {
        names[k] = ReportText::name(labels[k]);
        // Two digits, zero-padded: k = 0 gives V01, k = 3 gives V04.
        const QString probe = QStringLiteral("V%1").arg(k + 1, 2, 10, QLatin1Char('0'));
        // A line of the probe's colour, then its name.
        m_legend[k]->setText(QStringLiteral("— ") + probe +
                             (names[k].isEmpty() ? QString() : QLatin1Char(' ') + names[k]));
    }
    m_chart->setNames(names);
}

void frmRange::showRange(const QDate &from, const QDate &to)
{
    // takeDates is called directly, so the chart follows without relying on whether set() emits
    // changed.
    m_dates->set(from, to);
    takeDates();
}

void frmRange::takeDates()
{
    // The chart takes the fields' dates rather than showRange's arguments, so it shows whatever
    // the fields hold.
    m_chart->setRange(m_dates->from(), m_dates->to());
}

void frmRange::saveImage()
{
    // The suggested name carries the first and last shown day as six digits each (yyMMdd).
    const QString suggested = QStringLiteral("range-%1-%2.png")
                                  .arg(m_chart->from().toString(QStringLiteral("yyMMdd")),
                                       m_chart->to().toString(QStringLiteral("yyMMdd")));
    const QString file = m_chooseFile(suggested);
    if (file.isEmpty())
        return;
    // Passing the chart's pixel size makes the PNG or SVG the size of what is on screen; the time
    // taken here becomes the PDF heading.
    const Outcome saved =
        RangeImage::save(m_days, m_chart->from(), m_chart->to(), file, m_chart->size(),
                         {QDateTime::currentDateTime(), m_unit, m_marks});
    // The dialog shows no message itself; the reason goes out through saveFailed.
    if (!saved.ok)
        emit saveFailed(saved.reason);
}

bool frmRange::print(QPrinter &printer) const
{
    // The page's heading time is taken when printing is asked for, not when the range was chosen.
    return RangeImage::print(printer, m_days, m_chart->from(), m_chart->to(),
                             {QDateTime::currentDateTime(), m_unit, m_marks});
}
