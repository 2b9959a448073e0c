#include "print/ui/SaveImageCommand.h"
#include "graph/ui/Graf1.h"
#include "graph/ui/GrafChart.h"
#include "log/DailyLog.h"
#include "support/QtPrinters.h"
#include "support/TestContext.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// "Save as image..." writes the chart as it is shown, at its size, where the
// operator says; a name the program cannot save as says why and writes
// nothing; Cancel does nothing.
TEST(SaveImageCommandTest, WritesTheChartShown)
{
    TestContext test;
    Graf1 graf(test.context);
    graf.resize(1200, 500);
    SaveImageCommand command(test.context, graf);

    QStringList suggested;
    QString answer;
    command.setFileChooser([&](const QString &name) {
        suggested << name;
        return answer;
    });
    // Before any day is shown the name says so.
    const QTemporaryDir out;
    answer = QDir(out.path()).filePath(QStringLiteral("empty.png"));
    command.run(QStringLiteral("Legend"), nullptr);
    EXPECT_EQ(suggested.value(0), test.folder.file(QStringLiteral("chart.png")));

    DailyLog log(test.folder.paths());
    QString day;
    for (int r = 0; r < 5; ++r)
        day = log.WriteLog({20.0f + float(r), 30, 40, 50},
                           QDateTime(QDate(2024, 12, 3), QTime(8, 0)).addSecs(300 * r))
                  .filePath;
    graf.setCurrentFile(day);
    graf.refreshCurrentFile();

    answer = QDir(out.path()).filePath(QStringLiteral("day.png"));
    command.run(QStringLiteral("Legend"), nullptr);
    EXPECT_EQ(QFileInfo(suggested.value(1)).fileName(), QStringLiteral("241203.png"));
    const QImage image(answer);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), graf.chtGraf1().size());
    EXPECT_TRUE(test.boxes.asked().isEmpty());

    answer = QDir(out.path()).filePath(QStringLiteral("day.txt"));
    command.run(QStringLiteral("Legend"), nullptr);
    EXPECT_FALSE(QFileInfo::exists(answer));
    ASSERT_EQ(test.boxes.asked().size(), 1);
    EXPECT_EQ(test.boxes.asked().last().title, QStringLiteral("Image not saved"));

    answer.clear();
    command.run(QStringLiteral("Legend"), nullptr);
    EXPECT_EQ(test.boxes.asked().size(), 1);
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files), QStringList({"day.png", "empty.png"}));
}

} // namespace
