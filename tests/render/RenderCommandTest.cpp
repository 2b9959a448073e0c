// quenovars --render run as a process: exit codes and messages, what it
// writes (only the image, whole or not at all) and that each kind of image
// is what its name says.
#include "core/BasicSettings.h"
#include "core/SettingsFile.h"
#include "print/PdfFile.h"
#include "render/ChartPixels.h"
#include "render/RenderProgram.h"
#include "support/NotAFile.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <gtest/gtest.h>

namespace {

// A day file that draws, shared by the tests; where a case means to fail on some other argument,
// this valid input keeps the failure tied to that argument alone.
const QString Day = RenderProgram::fixture(QStringLiteral("gap-four-hours.txt"));

// Lists hidden and system entries too, so a leftover dot-file or temporary file from a run shows
// up in the before-and-after comparisons; the list follows QDir's default name order, which
// ignores case.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                                  QDir::System);
}

// An ASSERT in a void helper ends only the helper: the failure is recorded and the calling test
// goes on.
void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// A file that cannot be opened reads as an empty array, so a missing file compares equal to an
// empty one.
QByteArray read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(RenderCommand, WhatCannotBeDrawnWritesNothing)
{
    RenderProgram program;
    const QString junk = program.work(QStringLiteral("junk.txt"));
    // The length is given because the bytes contain zero bytes, and without it QByteArray would
    // stop at the first one.
    write(junk, QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\x02\x80", 20));
    const QString empty = program.work(QStringLiteral("empty.txt"));
    write(empty, {});
    // Neither waited on nor read for ever: refused at once.
    const QString pipe = program.work(QStringLiteral("pipe.txt"));
    ASSERT_TRUE(NotAFile::make(NotAFile::Kind::Pipe, pipe));
    const QString zero = program.work(QStringLiteral("zero.txt"));
    ASSERT_TRUE(NotAFile::make(NotAFile::Kind::DeviceLink, zero));
    // Snapshot taken after every input is made and before any run, so each case can check that a
    // refused run left the work folder exactly as it was.
    const QStringList before = entries(program.work({}));
    const QString png = program.work(QStringLiteral("out.png"));
    const QString size = QStringLiteral("--size");

    // One refused invocation: the exit code expected, a piece of text its error message must hold,
    // and the output path that must not exist afterwards.
    struct Case
    {
        const char *name;
        QStringList arguments; // after --data-dir
        int exitCode;
        const char *says;
        QString image; // must not exist afterwards
    };
    const QString render = QStringLiteral("--render");
    // Exit code 2 covers unreadable input and bad arguments; only the output folder that does not
    // exist expects 1.
    const Case cases[] = {
        {"binary junk", {render, junk, png}, 2, "is not a log file", png},
        {"only blank lines",
         {render, RenderProgram::fixture(QStringLiteral("blank-lines.txt")), png},
         2,
         "is not a log file",
         png},
        {"an empty file", {render, empty, png}, 2, "is not a log file", png},
        {"a missing file",
         {render, program.work(QStringLiteral("991231.txt")), png},
         2,
         "does not exist",
         png},
        {"a folder", {render, program.home(QStringLiteral("run")), png}, 2, "cannot be read", png},
        {"a named pipe", {render, pipe, png}, 2, "not a file but a named pipe", png},
        {"a link to a device", {render, zero, png}, 2, "not a file but a device", png},
        {"an image type it does not write",
         {render, Day, program.work(QStringLiteral("out.jpg"))},
         2,
         ".png, .svg or .pdf",
         program.work(QStringLiteral("out.jpg"))},
        {"no image named", {render, Day}, 2, "--render DAYFILE OUT", png},
        {"a size too small", {render, Day, png, size, QStringLiteral("10x10")}, 2, "10x10", png},
        {"a size that is none", {render, Day, png, size, QStringLiteral("big")}, 2, "big", png},
        {"a size for a page",
         {render, Day, program.work(QStringLiteral("out.pdf")), size, QStringLiteral("800x600")},
         2,
         "A4",
         program.work(QStringLiteral("out.pdf"))},
        {"a folder that is not there",
         {render, Day, program.work(QStringLiteral("missing/out.png"))},
         1,
         "cannot write",
         program.work(QStringLiteral("missing/out.png"))},
    };
    for (const Case &c : cases) {
        // The data folder named here is never created, so the check below shows that a refusal
        // does not create it either.
        const RenderProgram::Run run = program.run(
            QStringList{QStringLiteral("--data-dir"), program.home(QStringLiteral("data"))} +
            c.arguments);
        EXPECT_FALSE(run.crashed) << c.name;
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name << ": " << run.err.toStdString();
        // Every message starts with the program's name and a colon.
        EXPECT_TRUE(run.err.startsWith(QStringLiteral("quenovars: ")))
            << c.name << ": " << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.says)))
            << c.name << ": " << run.err.toStdString();
        // A refusal writes only to stderr; stdout stays empty.
        EXPECT_EQ(run.out, QString()) << c.name;
        EXPECT_FALSE(QFileInfo::exists(c.image)) << c.name;
        // Compared with the snapshot: no output file, partial image or temporary file is left
        // behind.
        EXPECT_EQ(entries(program.work({})), before) << c.name;
        EXPECT_FALSE(QFileInfo::exists(program.home(QStringLiteral("data")))) << c.name;
    }
}

TEST(RenderCommand, AFailureKeepsAnEarlierImageAndASuccessReplacesIt)
{
    RenderProgram program;
    const QString png = program.work(QStringLiteral("day.png"));
    // Arbitrary bytes that only have to survive a failed run unchanged.
    write(png, "yesterday's picture");
    // The day file does not exist, so this run is refused with code 2 and must leave the earlier
    // file alone.
    const RenderProgram::Run failed = program.render(program.work(QStringLiteral("none.txt")), png);
    EXPECT_EQ(failed.exitCode, 2);
    EXPECT_EQ(read(png), QByteArray("yesterday's picture"));

    const RenderProgram::Run drawn = program.render(Day, png);
    EXPECT_EQ(drawn.exitCode, 0) << drawn.err.toStdString();
    // No --size given, so the image has the default size.
    EXPECT_EQ(QImage(png).size(), QSize(1280, 560)); // the usual size
    // The replaced image is the only entry: nothing else is written beside it during the
    // replacement.
    EXPECT_EQ(entries(program.work({})), QStringList{QStringLiteral("day.png")});
}

TEST(RenderCommand, EachKindOfImageIsWhole)
{
    RenderProgram program;
    // The printed page's legend comes from the settings.
    QDir().mkpath(program.home(QStringLiteral("data")));
    BasicSettings settings;
    // The same text is looked for later in the PDF's extracted text.
    settings.LegendaGraf[1] = QStringLiteral("Kiln 2: V01 inlet, V02 outlet");
    ASSERT_TRUE(
        SettingsFile::save(program.home(QStringLiteral("data/quenovars.ini")), settings).ok);
    // Snapshot of the data folder after the settings are saved; rendering must neither add to it
    // nor remove from it.
    const QStringList data = entries(program.home(QStringLiteral("data")));

    const QString png = program.work(QStringLiteral("day.png"));
    const QString svg = program.work(QStringLiteral("day.svg"));
    const QString pdf = program.work(QStringLiteral("Day.PDF"));
    const QString size = QStringLiteral("--size");
    struct Case
    {
        QString image;
        QStringList more;
    };
    // These cases also expect an upper-case X in the size and an upper-case file extension to be
    // accepted.
    const Case cases[] = {
        {png, {size, QStringLiteral("800x450")}},
        {svg, {size, QStringLiteral("640X300")}},
        {pdf, {}},
    };
    for (const Case &c : cases) {
        const RenderProgram::Run run = program.render(Day, c.image, c.more);
        EXPECT_EQ(run.exitCode, 0) << c.image.toStdString() << ": " << run.err.toStdString();
        EXPECT_EQ(run.out, QString()) << c.image.toStdString();
        // A good run prints nothing at all, warnings included.
        EXPECT_EQ(run.err, QString()) << c.image.toStdString();
    }
    // Only the images, nothing left beside them, and no settings or logs.
    EXPECT_EQ(entries(program.work({})),
              (QStringList{QStringLiteral("Day.PDF"), QStringLiteral("day.png"),
                           QStringLiteral("day.svg")}));
    EXPECT_EQ(entries(program.home(QStringLiteral("data"))), data);

    EXPECT_EQ(QImage(png).size(), QSize(800, 450));

    const QByteArray svgText = read(svg);
    EXPECT_TRUE(svgText.startsWith("<?xml") || svgText.contains("<svg"))
        << svgText.left(80).toStdString();
    // The viewBox must match the size asked for on the command line.
    EXPECT_TRUE(svgText.contains("viewBox=\"0 0 640 300\"")) << svgText.left(400).toStdString();
    EXPECT_TRUE(svgText.trimmed().endsWith("</svg>"));
    // It reads back as the chart: the lines are there in their colours.
    QSvgRenderer svgChart(svgText);
    ASSERT_TRUE(svgChart.isValid());
    // The image is filled with white first, so black at (2, 2) can only come from the SVG's own
    // background.
    QImage fromSvg(640, 300, QImage::Format_RGB32);
    fromSvg.fill(Qt::white);
    QPainter painter(&fromSvg);
    svgChart.render(&painter);
    painter.end();
    EXPECT_EQ(fromSvg.pixel(2, 2), qRgb(0, 0, 0)) << "no black background";
    for (const ChartPixels::Series &series : ChartPixels::ScreenSeries)
        EXPECT_GT(ChartPixels::extentOf(fromSvg, series.colour).count, 100) << series.name;

    EXPECT_TRUE(read(pdf).startsWith("%PDF"));
    // On CI, missing tools fail the test instead of skipping it, so the PDF checks cannot be
    // dropped without notice.
    if (!PdfFile::toolsPresent()) {
        if (qEnvironmentVariable("CI") == QLatin1String("true"))
            FAIL() << "pdfinfo and pdftotext are needed (poppler-utils)";
        GTEST_SKIP() << "poppler-utils is not installed";
    }
    // When the tool gives no answer, the placeholder text fails the page-count check and is
    // printed with it.
    const QString info =
        PdfFile::run(QStringLiteral("pdfinfo"), {pdf}).value_or(QStringLiteral("(no answer)"));
    EXPECT_TRUE(info.contains(
        QRegularExpression(QStringLiteral("^Pages: +1$"), QRegularExpression::MultilineOption)))
        << info.toStdString();
    EXPECT_EQ(PdfFile::landscape(pdf), std::optional<bool>(true)) << info.toStdString();
    // pdfinfo names the paper size in parentheses.
    EXPECT_TRUE(info.contains(QStringLiteral("(A4)"))) << info.toStdString();
    // The page as printed: heading, the file, the legend.
    // Ligatures ("fi" drawn as one glyph) read back as plain letters.
    const QString text = PdfFile::text(pdf).normalized(QString::NormalizationForm_KC);
    for (const QString &shown :
         {QStringLiteral("Quenovar-Printing date/time:"), QStringLiteral("File:") + Day,
          QStringLiteral("Kiln 2: V01 inlet, V02 outlet"), QStringLiteral("08:00"),
          // the values' unit, by default
          QStringLiteral("°C")})
        EXPECT_TRUE(text.contains(shown)) << shown.toStdString() << " not in\n"
                                          << text.toStdString();
}

// The legend of an earlier installation's quenovars.ini, in its code page:
// as --legacy-encoding names it, windows-1252 without it; the file stays.
TEST(RenderCommand, TheLegendOfAnEarlierInstallationReadsInItsCodePage)
{
    RenderProgram program;
    if (!PdfFile::toolsPresent()) {
        if (qEnvironmentVariable("CI") == QLatin1String("true"))
            FAIL() << "pdftotext is needed (poppler-utils)";
        GTEST_SKIP() << "poppler-utils is not installed";
    }
    QDir().mkpath(program.home(QStringLiteral("data")));
    const QString ini = program.home(QStringLiteral("data/quenovars.ini"));
    // The legend line holds non-ASCII bytes written as octal escapes; read as windows-1250 they
    // must give the first case's text, and read as windows-1252 the second's.
    const QByteArray cp1250 = "300,\"23:55\",\"\310a\350ak: Pe\346 \212abac\"\r\n"
                              "\"A\",\"B\",\"C\",\"D\"\r\n";
    write(ini, cp1250);
    // The unit from the chart's own file beside it.
    write(program.home(QStringLiteral("data/quenovarsChart.ini")), "[chart]\nunit=kelvin\n");
    const QString pdf = program.work(QStringLiteral("day.pdf"));
    const std::pair<QStringList, QString> cases[] = {
        {{QStringLiteral("--legacy-encoding"), QStringLiteral("windows-1250")},
         QStringLiteral("Čačak: Peć Šabac")},
        {{}, QStringLiteral("Èaèak: Peæ")},
    };
    for (const auto &[more, legend] : cases) {
        const RenderProgram::Run run = program.render(Day, pdf, more);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        // Normalized to composed form, so accented letters compare equal to the precomposed
        // letters in the expected strings.
        const QString text = PdfFile::text(pdf).normalized(QString::NormalizationForm_C);
        EXPECT_TRUE(text.contains(QStringLiteral("kelvin"))) << text.toStdString();
        EXPECT_TRUE(text.contains(legend)) << legend.toStdString() << " not in\n"
                                           << text.toStdString();
    }
    // The settings file must be left byte for byte as written, not saved again in another
    // encoding.
    EXPECT_EQ(read(ini), cp1250);
}

TEST(RenderCommand, NeedsNoDisplayAndLeavesTheProgramFolderAlone)
{
    RenderProgram program;
    // QN_PROGRAM is the built program's path; its folder is snapshotted to show the run writes
    // nothing there.
    const QString programFolder = QFileInfo(QStringLiteral(QN_PROGRAM)).absolutePath();
    const QStringList before = entries(programFolder);
    // A display that is not there: drawing must not try it.
    QProcessEnvironment noDisplay;
    noDisplay.insert(QStringLiteral("DISPLAY"), QStringLiteral(":97"));
    noDisplay.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    const QString png = program.work(QStringLiteral("day.png"));
    // Without --data-dir: the program folder is beside the program.
    const RenderProgram::Run run = program.run({QStringLiteral("--render"), Day, png}, noDisplay);
    EXPECT_FALSE(run.crashed) << run.err.toStdString();
    // A clean exit shows that the image was drawn without connecting to the named display.
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(QImage(png).size(), QSize(1280, 560));
    EXPECT_EQ(entries(programFolder), before);
    // run() points XDG_DATA_HOME at home("share"); no folder for the program may appear there.
    EXPECT_FALSE(QFileInfo::exists(program.home(QStringLiteral("share/quenovars"))));
}

} // namespace
