// quenovars --report run as a process: the report of days the logger wrote,
// taken with the data folder's settings, and its exit codes.
#include "core/AppPaths.h"
#include "core/BasicSettings.h"
#include "core/SettingsFile.h"
#include "history/ExportFiles.h"
#include "print/PdfFile.h"
#include "render/RenderProgram.h"

#include <QDir>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

TEST(ReportCommand, ReportsTheDaysOfTheDataFolder)
{
    if (!PdfFile::toolsPresent())
        GTEST_SKIP() << "poppler's pdftotext is not installed";
    RenderProgram program;
    ExportFiles files;
    // A reading a minute on the 11th and the 13th; the 12th has no file.
    files.writeDay(QDate(2026, 12, 11), 60);
    files.writeDay(QDate(2026, 12, 13), 60);
    const AppPaths paths(files.folder(), QStringLiteral("quenovars"));
    BasicSettings settings;
    settings.setDefaults();
    settings.STime = 52; // a reading every 60 s
    settings.Naziv1 = QStringLiteral("Cold room:");
    ASSERT_TRUE(SettingsFile::save(paths.settingsPath(), settings).ok);
    const QStringList before =
        QDir(files.folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);

    const QString pdf = program.work(QStringLiteral("report.pdf"));
    const RenderProgram::Run run =
        program.run({QStringLiteral("--data-dir"), files.folder(), QStringLiteral("--report"),
                     QStringLiteral("2026-12-11"), QStringLiteral("2026-12-13"), pdf});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QString text =
        PdfFile::text(pdf)
            .replace(QChar(0xFB01), QStringLiteral("fi"))
            .replace(QRegularExpression(QStringLiteral("[ \\t]+")), QStringLiteral(" "));
    // V01 runs (i % 400) / 8 - 20.3 over the readings i of a day: lowest at
    // 06:40, highest at 06:39 (the first of each, on the 11th).
    for (const char *expected :
         {"Quenovar report 11.12.2026 – 13.12.2026", "a reading every 1 min", "V01 Cold room",
          "-20.3 °C 11.12.2026 06:40", "29.575 °C 11.12.2026 06:39",
          "2880 readings of 4320 expected (66.66 %)", "No day file: 12.12.2026",
          "Gaps longer than 3 sampling periods (3 min): 1", "11.12.2026 23:59:00 1 d 1 min"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n"
                                                                << text.toStdString();

    // Wrong lines and ranges write nothing; nor does a report in the data folder.
    const struct
    {
        QStringList arguments;
        int exitCode;
        const char *says;
    } wrong[] = {
        {{QStringLiteral("2026-11-01"), QStringLiteral("2026-11-30"), pdf}, 2, "no day file"},
        {{QStringLiteral("2026-12-11"), QStringLiteral("2026-12-13"),
          program.work(QStringLiteral("report.png"))},
         2,
         "writes a .pdf file"},
        {{QStringLiteral("2026-12-11"), QStringLiteral("2026-12-13"),
          program.work(QStringLiteral("none/report.pdf"))},
         1,
         "cannot write"},
    };
    QFile::remove(pdf);
    for (const auto &w : wrong) {
        const RenderProgram::Run failed = program.run(
            QStringList{QStringLiteral("--data-dir"), files.folder(), QStringLiteral("--report")} +
            w.arguments);
        EXPECT_EQ(failed.exitCode, w.exitCode) << failed.err.toStdString();
        EXPECT_TRUE(failed.err.contains(QLatin1String(w.says))) << failed.err.toStdString();
        EXPECT_FALSE(QFile::exists(pdf));
    }
    EXPECT_EQ(
        QDir(files.folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        before);
}

} // namespace
