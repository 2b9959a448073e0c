/*
 * Builds a program folder, gathers facts through AppPaths, and checks that only the day files are
 * counted, that every file in the log folder is weighed, and that a link's target outside the
 * folder is not. It also checks that the version passed in appears in the about text.
 */
#include "help/AboutFacts.h"
#include "core/AppPaths.h"
#include "support/TempProgramFolder.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// The day files are counted, everything in the log folder is weighed, and
// nothing outside it (a link to elsewhere) is; the version is the one handed in.
TEST(AboutFacts, CountsTheDayFilesAndWeighsTheLogFolder)
{
    TempProgramFolder folder;
    const AppPaths paths(folder.path(), QStringLiteral("quenovars"));
    // Before the log folder exists, the count is zero.
    EXPECT_EQ(AboutFacts::gather(paths, QStringLiteral("9.8.7")).logFiles, 0);

    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("quenovarsLog")));

    folder.write(QStringLiteral("quenovarsLog/261213.txt"), QByteArray(1000, 'x'));
    folder.write(QStringLiteral("quenovarsLog/261214.txt"), QByteArray(500, 'x'));
    folder.write(QStringLiteral("quenovarsLog/261214.txt.torn"), QByteArray(20, 'x'));
    folder.write(QStringLiteral("elsewhere.txt"), QByteArray(100000, 'x'));
    ASSERT_TRUE(QFile::link(folder.file(QStringLiteral("elsewhere.txt")),
                            folder.file(QStringLiteral("quenovarsLog/link.txt"))));

    const AboutFacts facts = AboutFacts::gather(paths, QStringLiteral("9.8.7"));
    EXPECT_EQ(facts.logFiles, 2);
    // 1000 + 500 + 20: the .torn file is weighed but not counted, and the 100000 bytes behind the
    // link are left out.
    EXPECT_EQ(facts.logBytes, 1520);
    EXPECT_EQ(facts.dataFolder, QDir::toNativeSeparators(folder.path()));
    const QString text = facts.text();
    for (const QString &part :
         {QStringLiteral("QuenovarS logger 9.8.7\n"), QStringLiteral("GPL-3.0-or-later"),
          QStringLiteral("Data folder: ") + facts.dataFolder,
          QStringLiteral("(2 day files, 1.5 kB)")})
        EXPECT_TRUE(text.contains(part)) << qPrintable(part) << "\n" << qPrintable(text);
}

} // namespace
