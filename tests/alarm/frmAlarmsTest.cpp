#include "alarm/ui/frmAlarms.h"
#include "alarm/AlarmDescription.h"
#include "alarm/ui/AlarmSound.h"

#include <QDir>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

QDateTime at(int hour, int minute)
{
    return QDateTime(QDate(2026, 12, 13), QTime(hour, minute));
}

AlarmSummary alarm(const char *source, AlarmCondition condition, AlarmState state, QDateTime since,
                   std::optional<double> value = {}, std::optional<double> limit = {},
                   QDateTime cleared = {})
{
    return {QString::fromLatin1(source), condition, state, since, cleared, value, limit};
}

// The operator's words for an alarm, on the status line and in the list.
TEST(AlarmDescription, TheStatusLineNamesTheAlarm)
{
    const struct
    {
        AlarmSummary alarm;
        const char *line;
    } cases[] = {
        {alarm("V01", AlarmCondition::High, AlarmState::ActiveUnacknowledged, at(14, 5),
               double(81.2f), 80),
         "V01 High 81.2 > 80 since 14:05"},
        {alarm("V04", AlarmCondition::LowLow, AlarmState::ActiveAcknowledged, at(9, 0), -12.5, -10),
         "V04 LowLow -12.5 < -10 since 09:00"},
        {alarm("V02", AlarmCondition::NoReading, AlarmState::ActiveUnacknowledged, at(14, 5)),
         "V02 No reading since 14:05"},
        {alarm("Panel", AlarmCondition::PanelLost, AlarmState::ClearedUnacknowledged, at(14, 5), {},
               {}, at(14, 20)),
         "Panel lost since 14:05, cleared 14:20"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AlarmDescription::line(c.alarm), QString::fromLatin1(c.line));
    // A reading's float, written as the panel gave it.
    EXPECT_EQ(AlarmDescription::number(double(81.2f)), QStringLiteral("81.2"));
    EXPECT_EQ(AlarmDescription::number(std::nullopt), QString());
}

// The list holds the alarms newest first; Acknowledge is for the one chosen
// when it still needs it, Silence only while the sound is on, and Esc
// closes the list leaving every alarm as it was.
TEST(frmAlarms, ListsTheAlarmsAndAsksForTheOperatorsActions)
{
    frmAlarms list;
    QSignalSpy acknowledged(&list, &frmAlarms::acknowledgeAsked);
    QSignalSpy acknowledgedAll(&list, &frmAlarms::acknowledgeAllAsked);
    QSignalSpy silenced(&list, &frmAlarms::silenceAsked);
    auto *acknowledge = list.findChild<QPushButton *>(QStringLiteral("cmdAcknowledge"));
    auto *all = list.findChild<QPushButton *>(QStringLiteral("cmdAcknowledgeAll"));
    auto *silence = list.findChild<QPushButton *>(QStringLiteral("cmdSilence"));
    ASSERT_TRUE(acknowledge && all && silence);
    EXPECT_FALSE(all->isEnabled());
    EXPECT_FALSE(silence->isEnabled());

    list.setAlarms(
        {alarm("V01", AlarmCondition::High, AlarmState::ActiveAcknowledged, at(9, 0), 81, 80),
         alarm("Panel", AlarmCondition::PanelLost, AlarmState::ActiveUnacknowledged, at(14, 5))});
    list.setSoundOn(true);
    QTableWidget &rows = list.list();
    ASSERT_EQ(rows.rowCount(), 2);
    EXPECT_EQ(rows.item(0, 0)->text(), QStringLiteral("Panel"));
    EXPECT_EQ(rows.item(0, 2)->text(), QStringLiteral("active unacknowledged"));
    EXPECT_EQ(rows.item(0, 3)->text(), QStringLiteral("13.12.2026 14:05:00"));
    EXPECT_EQ(rows.item(1, 5)->text(), QStringLiteral("81"));
    EXPECT_EQ(rows.item(1, 6)->text(), QStringLiteral("80"));
    EXPECT_TRUE(all->isEnabled());
    EXPECT_TRUE(silence->isEnabled());

    // An acknowledged alarm has nothing to acknowledge.
    rows.selectRow(1);
    EXPECT_FALSE(acknowledge->isEnabled());
    rows.selectRow(0);
    ASSERT_TRUE(acknowledge->isEnabled());
    QTest::mouseClick(acknowledge, Qt::LeftButton);
    ASSERT_EQ(acknowledged.size(), 1);
    EXPECT_EQ(acknowledged[0][0].toString(), QStringLiteral("Panel"));
    EXPECT_EQ(acknowledged[0][1].value<AlarmCondition>(), AlarmCondition::PanelLost);

    // The choice stays with its alarm as the list changes.
    list.setAlarms(
        {alarm("V03", AlarmCondition::Low, AlarmState::ActiveUnacknowledged, at(15, 0), 1, 5),
         alarm("Panel", AlarmCondition::PanelLost, AlarmState::ActiveAcknowledged, at(14, 5))});
    EXPECT_EQ(rows.currentRow(), 1);
    EXPECT_FALSE(acknowledge->isEnabled());

    QTest::mouseClick(all, Qt::LeftButton);
    QTest::mouseClick(silence, Qt::LeftButton);
    EXPECT_EQ(acknowledgedAll.size(), 1);
    EXPECT_EQ(silenced.size(), 1);

    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    QTest::keyClick(&list, Qt::Key_Escape);
    EXPECT_FALSE(list.isVisible());
    EXPECT_EQ(acknowledged.size(), 1);
    EXPECT_EQ(acknowledgedAll.size(), 1);
}

// The tone is a whole WAV file, and a machine without sound plays nothing
// without a fault: the sound turns on and off all the same.
TEST(AlarmSound, AToneThatPlaysWhereThereIsSound)
{
    const QByteArray wav = AlarmSound::tone();
    ASSERT_GT(wav.size(), 44);
    EXPECT_TRUE(wav.startsWith("RIFF"));
    EXPECT_EQ(wav.mid(8, 8), QByteArray("WAVEfmt "));
    EXPECT_EQ(qFromLittleEndian<quint32>(wav.constData() + 4), quint32(wav.size() - 8));
    EXPECT_EQ(qFromLittleEndian<quint32>(wav.constData() + 40), quint32(wav.size() - 44));

    // Never sounded, it leaves nothing behind: no tone file is made.
    const auto toneFiles = [] {
        return QDir::temp().entryList({QStringLiteral("quenovars-alarm-*.wav")}, QDir::Files);
    };
    const QStringList before = toneFiles();
    {
        AlarmSound silent;
        EXPECT_TRUE(silent.available());
        EXPECT_EQ(toneFiles(), before);
    }
    AlarmSound sound;
    sound.setOn(true);
    EXPECT_TRUE(sound.isOn());
    sound.setOn(false);
    EXPECT_FALSE(sound.isOn());
}

} // namespace
