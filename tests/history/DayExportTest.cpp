// Exports read back as other programs read them: every reading of the day
// files, at the moment it was taken, with the values the loader reads, across
// the days the clock changes; days left out and said so; nothing written
// when there is nothing to write or a day file is no log.
#include "history/DayExport.h"
#include "graph/CAutoData4P.h"
#include "history/ExportFiles.h"
#include "history/ExportText.h"

#include <QDateTime>
#include <QFile>
#include <gtest/gtest.h>

namespace {

struct Export
{
    DayExport::Result result;
    QStringList notes;
    QByteArray bytes;
};

Export run(const ExportFiles &files, QDate from, QDate to,
           DayExport::Format format = DayExport::Format::Csv)
{
    DayExport::Request request;
    request.logFolder = files.logFolder();
    request.from = from;
    request.to = to;
    request.format = format;
    request.labels = {
        QStringLiteral("Oven"), QStringLiteral("Kiln, top"), {}, QStringLiteral("Say \"cold\"")};
    request.panelLabel = QStringLiteral("Line 3, panel=1");
    request.out = files.file(QStringLiteral("out.txt"));
    Export result;
    result.result = DayExport::run(request, [&](const QString &note) { result.notes << note; });
    result.bytes = files.read(request.out);
    return result;
}

// What the loader reads of a day, as the export must give it back.
GrafData loaded(const QString &path)
{
    return CAutoData4P().GetGraf1(path, GrafData()).table;
}

struct DayCase
{
    const char *name;
    QDate day;
    int stepSeconds;
};

void PrintTo(const DayCase &c, std::ostream *out)
{
    *out << c.name;
}

// The test runs in Europe/Berlin time (set by its test command): the clock
// went forward on 29 March 2026 and back on 25 October 2026.
const DayCase Days[] = {
    {"a winter day", QDate(2026, 12, 13), 10},
    {"the clock set forward", QDate(2026, 3, 29), 10},
    {"the clock set back", QDate(2026, 10, 25), 10},
    {"readings 7 s apart", QDate(2026, 7, 1), 7},
    {"readings 5 min apart", QDate(2026, 10, 25), 300},
};

class DayExportDays : public ::testing::TestWithParam<DayCase>
{
};

TEST_P(DayExportDays, CsvGivesEveryReadingBackAtItsMoment)
{
    ASSERT_EQ(qgetenv("TZ"), "Europe/Berlin");
    const DayCase &c = GetParam();
    ExportFiles files;
    const QList<ExportFiles::Reading> taken = files.writeDay(c.day, c.stepSeconds);
    const GrafData table = loaded(files.dayFile(c.day));
    ASSERT_EQ(table.recordCount(), taken.size());

    const Export exported = run(files, c.day, c.day);
    ASSERT_EQ(exported.result.status, DayExport::Result::Status::Written)
        << exported.result.message.toStdString();
    EXPECT_TRUE(exported.notes.isEmpty());
    EXPECT_EQ(exported.result.readings, taken.size());
    const QList<QStringList> records = ExportText::csvRecords(exported.bytes);
    ASSERT_EQ(records.size(), taken.size() + 1);
    EXPECT_EQ(records[0], (QStringList{QStringLiteral("time"), QStringLiteral("Oven"),
                                       QStringLiteral("Kiln, top"), QStringLiteral("V03"),
                                       QStringLiteral("Say \"cold\"")}));

    // Whole seconds when the readings of a minute share it evenly.
    const bool wholeSeconds = 60 % c.stepSeconds == 0 || c.stepSeconds % 60 == 0;
    qint64 previous = -1;
    for (int r = 0; r < taken.size(); ++r) {
        const QStringList &row = records[r + 1];
        ASSERT_EQ(row.size(), 5) << r;
        const QDateTime when = QDateTime::fromString(row[0], Qt::ISODateWithMs);
        ASSERT_TRUE(when.isValid()) << row[0].toStdString();
        // The minute the file says, in the offset the clock had then.
        EXPECT_EQ(row[0].mid(11, 5), table.timeText(r)) << r;
        const QDateTime truth = QDateTime::fromMSecsSinceEpoch(taken[r].utcMilliseconds);
        EXPECT_EQ(when.offsetFromUtc(), truth.offsetFromUtc()) << row[0].toStdString();
        if (wholeSeconds)
            EXPECT_EQ(when.toMSecsSinceEpoch(), taken[r].utcMilliseconds) << row[0].toStdString();
        else
            EXPECT_EQ(when.toMSecsSinceEpoch() / 60000, taken[r].utcMilliseconds / 60000)
                << row[0].toStdString();
        // Distinct and in order, also through an hour the clock showed twice.
        EXPECT_GT(when.toMSecsSinceEpoch(), previous) << row[0].toStdString();
        previous = when.toMSecsSinceEpoch();
        for (int k = 0; k < 4; ++k) {
            const QString &text = row[k + 1];
            ASSERT_EQ(text.isEmpty(), !table.hasValue(r, k)) << r << " V0" << k + 1;
            ASSERT_EQ(text.isEmpty(), !taken[r].value[size_t(k)].has_value()) << r;
            if (!text.isEmpty()) {
                bool ok = false;
                EXPECT_EQ(text.toFloat(&ok), table.value(r, k)) << text.toStdString();
                EXPECT_TRUE(ok) << text.toStdString();
            }
        }
    }
}

TEST_P(DayExportDays, InfluxLinesCarryTheSameReadings)
{
    const DayCase &c = GetParam();
    ExportFiles files;
    const QList<ExportFiles::Reading> taken = files.writeDay(c.day, c.stepSeconds);
    const GrafData table = loaded(files.dayFile(c.day));
    const Export exported = run(files, c.day, c.day, DayExport::Format::Influx);
    ASSERT_EQ(exported.result.status, DayExport::Result::Status::Written);

    QList<QByteArray> lines = exported.bytes.split('\n');
    ASSERT_EQ(lines.takeLast(), QByteArray()); // the last line ends too
    int line = 0;
    for (int r = 0; r < taken.size(); ++r) {
        QList<std::pair<QString, QString>> fields;
        for (int k = 0; k < 4; ++k)
            if (table.hasValue(r, k))
                fields.append({QStringLiteral("V0%1").arg(k + 1), {}});
        if (fields.isEmpty())
            continue; // a reading without values gives no line
        ASSERT_LT(line, lines.size());
        const ExportText::InfluxPoint point = ExportText::influxPoint(lines[line++]);
        ASSERT_TRUE(point.ok) << lines[line - 1].toStdString();
        EXPECT_EQ(point.measurement, QStringLiteral("quenovars"));
        ASSERT_EQ(point.tags.size(), 1);
        EXPECT_EQ(point.tags[0].first, QStringLiteral("panel"));
        EXPECT_EQ(point.tags[0].second, QStringLiteral("Line 3, panel=1"));
        ASSERT_EQ(point.fields.size(), fields.size()) << r;
        for (const auto &[key, text] : point.fields) {
            const int k = key.right(1).toInt() - 1;
            ASSERT_TRUE(table.hasValue(r, k)) << key.toStdString();
            EXPECT_EQ(text.toFloat(), table.value(r, k)) << text.toStdString();
            // A float in line protocol: no integer suffix, no capital E.
            EXPECT_FALSE(text.endsWith(QLatin1Char('i')) || text.contains(QLatin1Char('E')));
        }
        const qint64 nanoseconds = point.timestamp.toLongLong();
        if (60 % c.stepSeconds == 0 || c.stepSeconds % 60 == 0)
            EXPECT_EQ(nanoseconds, taken[r].utcMilliseconds * 1'000'000) << r;
        else
            EXPECT_EQ(nanoseconds / 60'000'000'000, taken[r].utcMilliseconds / 60'000) << r;
    }
    EXPECT_EQ(line, lines.size());
    EXPECT_EQ(exported.result.readings, lines.size());
}

INSTANTIATE_TEST_SUITE_P(Days, DayExportDays, ::testing::ValuesIn(Days),
                         [](const ::testing::TestParamInfo<DayCase> &day) {
                             std::string name = day.param.name;
                             for (char &ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

TEST(DayExport, MissingDaysAreLeftOutAndSaid)
{
    ExportFiles files;
    const QDate first(2026, 12, 11);
    const int before = int(files.writeDay(first, 300).size());
    const int after = int(files.writeDay(first.addDays(2), 300).size());
    // An empty day file (the logger started, then no reading) is said too.
    files.write(files.dayFile(first.addDays(3)), {});

    // Days without a file in a row are said once, at the start, between
    // and at the end of the range.
    const Export exported = run(files, first.addDays(-4), first.addDays(6));
    ASSERT_EQ(exported.result.status, DayExport::Result::Status::Written);
    EXPECT_EQ(exported.result.days, 2);
    EXPECT_EQ(exported.result.readings, before + after);
    const QString log = files.logFolder();
    EXPECT_EQ(
        exported.notes,
        (QStringList{QStringLiteral("no day files from 2026-12-07 to 2026-12-10 in %1; those days "
                                    "are left out.")
                         .arg(log),
                     QStringLiteral("no day file for 2026-12-12 (%1); the day is left out.")
                         .arg(files.dayFile(first.addDays(1))),
                     QStringLiteral("%1 holds no reading with a time of day; the day is left out.")
                         .arg(files.dayFile(first.addDays(3))),
                     QStringLiteral("no day files from 2026-12-15 to 2026-12-17 in %1; those days "
                                    "are left out.")
                         .arg(log)}));
    const QList<QStringList> records = ExportText::csvRecords(exported.bytes);
    ASSERT_EQ(records.size(), 1 + before + after);
    EXPECT_TRUE(records[1][0].startsWith(QStringLiteral("2026-12-11T00:00:00+01:00")));
    EXPECT_TRUE(records[before][0].startsWith(QStringLiteral("2026-12-11T23:55:00+01:00")));
    EXPECT_TRUE(records[before + 1][0].startsWith(QStringLiteral("2026-12-13T00:00:00+01:00")));
}

TEST(DayExport, NothingIsWrittenWithoutAUsableDay)
{
    ExportFiles files;
    const QString out = files.file(QStringLiteral("out.txt"));
    files.write(out, "what was there before");

    // Not one day file in the range.
    files.writeDay(QDate(2026, 12, 1), 600);
    Export exported = run(files, QDate(2026, 12, 2), QDate(2026, 12, 31));
    EXPECT_EQ(exported.result.status, DayExport::Result::Status::NoDayFile);
    EXPECT_TRUE(exported.result.message.contains(QStringLiteral("2026-12-02")));
    EXPECT_EQ(exported.bytes, QByteArray("what was there before"));

    // A day file that is no log, after a good one: the export stops there.
    files.write(files.dayFile(QDate(2026, 12, 2)), QByteArray("\0\x01\x02junk", 7));
    exported = run(files, QDate(2026, 12, 1), QDate(2026, 12, 2));
    EXPECT_EQ(exported.result.status, DayExport::Result::Status::DayUnreadable);
    EXPECT_TRUE(exported.result.message.contains(QStringLiteral("261202.txt")))
        << exported.result.message.toStdString();
    EXPECT_EQ(exported.bytes, QByteArray("what was there before"));
    // Nothing beside it either.
    EXPECT_EQ(QDir(files.folder()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("out.txt")});
}

TEST(DayExport, AFileThatCannotBeWrittenIsSaid)
{
    ExportFiles files;
    files.writeDay(QDate(2026, 12, 1), 600);
    DayExport::Request request;
    request.logFolder = files.logFolder();
    request.from = request.to = QDate(2026, 12, 1);
    request.out = files.file(QStringLiteral("no such folder/out.csv"));
    const DayExport::Result result = DayExport::run(request, [](const QString &) {});
    EXPECT_EQ(result.status, DayExport::Result::Status::CannotWrite);
    EXPECT_TRUE(result.message.startsWith(QStringLiteral("cannot write ")))
        << result.message.toStdString();
}

} // namespace
