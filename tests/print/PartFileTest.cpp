/*
 * Tests a PartFile that lets a writer fill a hidden part file beside a target path and moves it to
 * the target name only on commit. The table test crosses an earlier file under the name, a
 * leftover part from a killed write, whether the part gets written and whether commit is called.
 * For each case it checks what commit reports, what the name holds at the end, and that the folder
 * holds nothing but that file. A second test checks that a replaced file keeps its own
 * permissions, not those of the part.
 */
#include "print/PartFile.h"
#include "support/QtPrinters.h"
#include "support/TempProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <optional>

namespace {

// The leftover parts in the cases are named "." + Name + ".part"; the final folder check only
// passes if PartFile works on that same name.
const QString Name = QStringLiteral("241203-0907.pdf");

// What the folder holds, hidden files too.
QStringList everything(const TempProgramFolder &folder)
{
    // QDir::Hidden makes a dot-named part that stayed behind show up in the final check, and
    // sorting by name keeps the list comparable.
    return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

TEST(PartFileTest, TheFileAppearsOnlyWholeAndOnlyWhenCommitted)
{
    const QByteArray page = "%PDF-1.4 page\n";
    struct Case
    {
        const char *name;
        std::optional<QByteArray> earlier;  // a file of the name before
        // An empty array still counts as a leftover, because only has_value is tested.
        std::optional<QByteArray> leftover; // a part a killed write left
        bool written;                       // the writer wrote the part
        bool commit;
        // What commit() is expected to report; it is only looked at when commit is true.
        bool committed;
        std::optional<QByteArray> after; // the file under its name at the end
    };
    // The last two cases differ only in whether the part is written. A part that already had
    // content before the PartFile was made must not be committed as a page, and it must be gone
    // afterwards.
    const Case cases[] = {
        {"written and committed", {}, {}, true, true, true, page},
        {"written, then the print failed", {}, {}, true, false, false, {}},
        {"nothing written", {}, {}, false, true, false, {}},
        {"an earlier file replaced", "old", {}, true, true, true, page},
        {"an earlier file kept by a failed print", "old", {}, true, false, false, "old"},
        {"a killed write's part is overwritten", {}, "", true, true, true, page},
        {"a killed write's part is never taken for a page",
         {},
         "%PDF half",
         false,
         true,
         false,
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempProgramFolder folder;
        const QString path = folder.file(Name);
        if (c.earlier)
            folder.write(Name, *c.earlier);
        if (c.leftover)
            folder.write(QLatin1Char('.') + Name + QStringLiteral(".part"), *c.leftover);
        {
            // The inner scope ends the PartFile's life before the final checks, so an uncommitted
            // part must be removed by then.
            PartFile file(path);
            // Beside the file, hidden, and not a PDF by its name.
            EXPECT_EQ(QFileInfo(file.partPath()).absolutePath(), QFileInfo(path).absolutePath());
            EXPECT_TRUE(QFileInfo(file.partPath()).fileName().startsWith(QLatin1Char('.')));
            EXPECT_FALSE(file.partPath().endsWith(QStringLiteral(".pdf")));
            if (c.written) {
                QFile part(file.partPath());
                ASSERT_TRUE(part.open(QIODevice::WriteOnly));
                part.write(page);
                part.close();
                // Written, not yet whole: the name still shows what it did.
                EXPECT_EQ(QFileInfo::exists(path), c.earlier.has_value());
                if (c.earlier) {
                    EXPECT_EQ(folder.read(Name), *c.earlier);
                }
            }
            if (c.commit) {
                const Outcome kept = file.commit();
                EXPECT_EQ(kept.ok, c.committed) << qPrintable(kept.reason);
                // The reason is empty exactly when commit succeeded, so a failure always explains
                // itself.
                EXPECT_EQ(kept.reason.isEmpty(), c.committed) << qPrintable(kept.reason);
            }
        }
        EXPECT_EQ(QFileInfo::exists(path), c.after.has_value());
        if (c.after) {
            EXPECT_EQ(folder.read(Name), *c.after);
        }
        // No part stays behind in any case.
        EXPECT_EQ(everything(folder), c.after ? QStringList{Name} : QStringList{});
    }
}

TEST(PartFileTest, AReplacedFileKeepsItsPermissions)
{
    TempProgramFolder folder;
    folder.write(Name, "old");
    const QFileDevice::Permissions kept = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    ASSERT_TRUE(QFile::setPermissions(folder.file(Name), kept));
    PartFile file(folder.file(Name));
    QFile part(file.partPath());
    ASSERT_TRUE(part.open(QIODevice::WriteOnly));
    part.write("new");
    part.close();
    // The part gets an extra ReadOther bit, so the final check can tell whose permissions survived
    // the replace.
    ASSERT_TRUE(QFile::setPermissions(file.partPath(), kept | QFileDevice::ReadOther));
    ASSERT_TRUE(file.commit().ok);
    EXPECT_EQ(folder.read(Name), QByteArray("new"));
    // Masked to the three bits in play, so other bits the platform or umask sets do not matter.
    EXPECT_EQ(QFile::permissions(folder.file(Name)) & (kept | QFileDevice::ReadOther), kept);
}

} // namespace
