// quenovarsPanel1.ini of an earlier installation, read in its code page.
#include "core/PanelSettingsFile.h"
#include "support/LegacyEncodingScope.h"
#include "support/QtPrinters.h"
#include "support/TempProgramFolder.h"

#include <gtest/gtest.h>

namespace {

// The file holds one line of four quoted, comma-separated fields ending in CR LF. The label is
// stored as windows-1250 bytes, and loading under LegacyEncodingScope must decode it to the
// expected text.
TEST(PanelSettingsFile, AnEarlierInstallationsLabelReadsInItsCodePageAndTheFileStays)
{
    const QByteArray cp1250 = "\"3\",\"19200\",\"01\",\"\212abac pe\346 \310a\350ak\"\r\n";
    TempProgramFolder folder;
    const QString name = QStringLiteral("quenovarsPanel1.ini");
    folder.write(name, cp1250);
    const LegacyEncodingScope scope(QStringLiteral("windows-1250"));
    PanelSettings settings;
    const Outcome loaded = PanelSettingsFile::load(folder.file(name), settings);
    ASSERT_TRUE(loaded.ok) << loaded.reason.toStdString();
    PanelSettings expected;
    expected.Com = QStringLiteral("3");
    expected.Baud = QStringLiteral("19200");
    expected.ID = QStringLiteral("01");
    expected.Naziv = QStringLiteral("Šabac peć Čačak");
    EXPECT_EQ(settings.Naziv, expected.Naziv);
    EXPECT_EQ(settings, expected);
    // Loading must leave the file's bytes as they were and write no other file into the folder.
    EXPECT_EQ(folder.read(name), cp1250);
    EXPECT_EQ(folder.entries(), QStringList{name});
}

} // namespace
