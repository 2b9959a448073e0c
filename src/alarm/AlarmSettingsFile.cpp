/*
 * Reads and writes the alarm settings INI file. load first checks that the path is there, reads it
 * through SmallIniFile and rejects bytes that are not text; only then does QSettings parse it.
 * Each section name is matched to a probe or the panel. A SectionReader reads that section's keys
 * and adds one line to problems for every value it cannot use. readProbe settles the limits, their
 * clashes, the deadband and lost; load adds delay and latch, which belong to the whole probe. save
 * writes the same layout back, and note chooses what the status line's tooltip shows.
 */
#include "alarm/AlarmSettingsFile.h"

#include "alarm/AlarmSettingsRules.h"
#include "core/FileText.h"
#include "core/IniValue.h"
#include "core/InvariantNumber.h"
#include "core/SettingsFileReader.h"
#include "core/SmallIniFile.h"

#include <QFileInfo>
#include <QLocale>
#include <QSettings>

namespace AlarmSettingsFile {

namespace {

using AlarmSettingsRules::Kind;

// Lower case, because unknownKeys compares each key lowered against these lists.
const QStringList ProbeKeys = {QStringLiteral("high"),     QStringLiteral("low"),
                               QStringLiteral("highhigh"), QStringLiteral("lowlow"),
                               QStringLiteral("deadband"), QStringLiteral("delay"),
                               QStringLiteral("lost"),     QStringLiteral("latch")};
const QStringList PanelKeys = {QStringLiteral("lost"), QStringLiteral("delay"),
                               QStringLiteral("latch")};

// Reads one section's values, naming each one that cannot be used.
class SectionReader
{
public:
    // The file must already be inside the section's group, since text and unknownKeys read the
    // current group's keys. The reader holds references, so file and problems must outlive it.
    SectionReader(QSettings &file, QString fileName, QString section, QStringList &problems)
        : m_file(file), m_fileName(std::move(fileName)), m_section(std::move(section)),
          m_problems(problems)
    {
    }

    // The value as typed, trimmed; empty when the key is missing or empty.
    QString text(const QString &key) const
    {
        // Keys are taken in any case, as the section names are.
        for (const QString &k : m_file.childKeys()) {
            // When two keys differ only in case, the first one childKeys lists is used.
            if (k.compare(key, Qt::CaseInsensitive) == 0)
                return IniValue::text(m_file, k).trimmed();
        }
        return {};
    }

    void problem(const QString &key, const QString &why, const QString &result) const
    {
        // For example, "a.ini: [V02] delay=-5 is negative; the alarms of V02 are off", quoting the
        // value as typed.
        m_problems << QStringLiteral("%1: [%2] %3=%4 %5; %6")
                          .arg(m_fileName, m_section, key, text(key), why, result);
    }

    // A number of any sign; `off` when it cannot be one.
    std::optional<double> number(const QString &key, const QString &off, bool &bad) const
    {
        const QString value = text(key);
        // A missing or empty key is no problem: the result is empty and bad is left as it was.
        if (value.isEmpty())
            return std::nullopt;
        const std::optional<double> n = InvariantNumber::read(QStringView(value));
        // On failure the result is empty as well, so the caller gets no value and bad is true.
        if (!n) {
            problem(key, AlarmSettingsRules::notANumber(), off);
            bad = true;
        }
        return n;
    }

    // A number that is a setting of this kind; `fallback` when not given.
    double amount(const QString &key, Kind kind, double fallback, const QString &off,
                  bool &bad) const
    {
        const std::optional<double> n = number(key, off, bad);
        if (!n)
            return fallback;
        // The value comes back even when it fails the check; callers must look at bad to know
        // whether to use it.
        if (const QString why = AlarmSettingsRules::problem(kind, *n); !why.isEmpty()) {
            problem(key, why, off);
            bad = true;
        }
        return *n;
    }

    // A whole number of cycles; `fallback` when not given, 0 when wrong.
    int cycles(const QString &key, int fallback, const QString &off, bool &bad) const
    {
        bool wrong = false;
        // A separate flag makes a wrong value give 0 here whatever bad already held. For example,
        // lost=2.5 is "not a whole number of cycles" and gives 0. The fallback itself is returned
        // unchecked.
        const double n = amount(key, Kind::Lost, fallback, off, wrong);
        bad = bad || wrong;
        return wrong ? 0 : int(n);
    }

    bool switchValue(const QString &key, const QString &off, bool &bad) const
    {
        // A value toSwitch cannot read is named, and false is used.
        const std::optional<bool> on = IniValue::toSwitch(text(key));
        if (!on) {
            problem(key, QStringLiteral("is neither true nor false"), off);
            bad = true;
        }
        return on.value_or(false);
    }

    // Keys this section does not take.
    void unknownKeys(const QStringList &known) const
    {
        for (const QString &key : m_file.childKeys()) {
            // Unknown keys are only named; they set no bad flag and turn nothing off.
            if (!known.contains(key.toLower()))
                m_problems << QStringLiteral("%1: [%2] has no key \"%3\"; ignored")
                                  .arg(m_fileName, m_section, key);
        }
    }

private:
    QSettings &m_file;
    QString m_fileName;
    QString m_section;
    QStringList &m_problems;
};

AlarmSettings::Probe readProbe(const SectionReader &in, const QString &source)
{
    const QString thatAlarm = QStringLiteral("that alarm is off");
    AlarmSettings::Probe p;
    bool badHigh = false, badLow = false, badHighHigh = false, badLowLow = false;
    // A limit that is not a number comes back unset, so only that one alarm is off.
    p.high = in.number(QStringLiteral("high"), thatAlarm, badHigh);
    p.low = in.number(QStringLiteral("low"), thatAlarm, badLow);
    p.highHigh = in.number(QStringLiteral("highhigh"), thatAlarm, badHighHigh);
    p.lowLow = in.number(QStringLiteral("lowlow"), thatAlarm, badLowLow);

    // For example, high=5 and low=10 give one clash on High, named as "[V01] high=5 is not above
    // low=10; the High and Low alarms are off", and both limits are reset.
    for (const AlarmSettingsRules::Clash &clash : AlarmSettingsRules::clashes(p)) {
        const QString other = AlarmSettingsRules::key(clash.other);
        const bool highAndLow = clash.limit == AlarmSettingsRules::Limit::High;
        in.problem(AlarmSettingsRules::key(clash.limit),
                   QStringLiteral("%1 %2=%3").arg(clash.why, other, in.text(other)),
                   highAndLow ? QStringLiteral("the High and Low alarms are off") : thatAlarm);
        // clashes never puts Low at fault; its pair with High is reset in the High case.
        switch (clash.limit) {
        case AlarmSettingsRules::Limit::High:
            p.high.reset();
            p.low.reset();
            break;
        case AlarmSettingsRules::Limit::HighHigh:
            p.highHigh.reset();
            break;
        case AlarmSettingsRules::Limit::LowLow:
            p.lowLow.reset();
            break;
        case AlarmSettingsRules::Limit::Low:
            break;
        }
    }

    bool badDeadband = false;
    p.deadband =
        in.amount(QStringLiteral("deadband"), Kind::Deadband, 0,
                  QStringLiteral("the limit alarms of %1 are off").arg(source), badDeadband);
    // Every limit alarm clears through the deadband, so a wrong one turns off all four limits,
    // while delay, lost and latch stay.
    if (badDeadband) {
        p.deadband = 0;
        p.high.reset();
        p.low.reset();
        p.highHigh.reset();
        p.lowLow.reset();
    }
    bool badLost = false;
    // A wrong lost becomes 0, which is off, and touches nothing else of the probe.
    p.lost = in.cycles(QStringLiteral("lost"), 0, thatAlarm, badLost);
    return p;
}

} // namespace

Loaded load(const QString &path)
{
    Loaded loaded;
    const QFileInfo info(path);
    // A link that leads nowhere, a folder or a pipe in its place is there
    // too, though it cannot be read.
    loaded.found = info.exists() || info.isSymLink();
    if (!loaded.found)
        return loaded;

    const SmallIniFile small(path);
    loaded.read = small.read();
    if (!loaded.read.ok)
        return loaded;
    // The bytes are checked before QSettings ever parses the file at readPath().
    if (!FileText::isText(small.bytes())) {
        loaded.read = Outcome::failure(QStringLiteral("not a text file"));
        return loaded;
    }
    QSettings file(small.readPath(), QSettings::IniFormat);
    if (file.status() != QSettings::NoError) {
        loaded.read = Outcome::failure(QStringLiteral("not an INI file"));
        return loaded;
    }

    const QString name = info.fileName();
    AlarmSettings &s = loaded.settings;
    bool anySection = false;
    std::optional<AlarmSettings::Panel> panel;
    for (const QString &group : file.childGroups()) {
        // Probe sections match by upper case, so [v01] counts as V01; the panel matches in any
        // case.
        const std::optional<int> probe = AlarmSource::probeIndex(group.toUpper());
        const bool isPanel = group.compare(AlarmSource::panel(), Qt::CaseInsensitive) == 0;
        if (!probe && !isPanel) {
            loaded.problems << QStringLiteral("%1: [%2] is no section of this file "
                                              "(V01 to V04, Panel); ignored")
                                   .arg(name, group);
            continue;
        }
        // Set for any known section, even one whose values are all wrong, so the panel is watched
        // once a single known section exists.
        anySection = true;
        file.beginGroup(group);
        if (probe) {
            const QString source = AlarmSource::probe(*probe);
            const SectionReader in(file, name, group, loaded.problems);
            const QString allOff = QStringLiteral("the alarms of %1 are off").arg(source);
            AlarmSettings::Probe p = readProbe(in, source);
            // delay and latch belong to every alarm of the probe, so a wrong one leaves the probe
            // with no settings at all.
            bool badShared = false;
            p.delay = in.amount(QStringLiteral("delay"), Kind::Delay, 0, allOff, badShared);
            p.latch = in.switchValue(QStringLiteral("latch"), allOff, badShared);
            in.unknownKeys(ProbeKeys);
            if (badShared)
                s.probes[size_t(*probe)].reset();
            else
                s.probes[size_t(*probe)] = p;
        } else {
            const SectionReader in(file, name, group, loaded.problems);
            const QString off = QStringLiteral("the panel's alarm is off");
            AlarmSettings::Panel p;
            bool bad = false;
            p.lost = in.cycles(QStringLiteral("lost"), AlarmSettings::DefaultPanelLost, off, bad);
            p.delay = in.amount(QStringLiteral("delay"), Kind::Delay, 0, off, bad);
            p.latch = in.switchValue(QStringLiteral("latch"), off, bad);
            in.unknownKeys(PanelKeys);
            // Any wrong value turns the panel off as lost=0. Keeping a Panel here, and not leaving
            // it empty, stops the defaults from taking its place further down.
            if (bad)
                p = AlarmSettings::Panel{0, 0, false};
            panel = p;
        }
        file.endGroup();
    }
    // Keys before any section are in QSettings' "General" group.
    for (const QString &key : file.childKeys())
        loaded.problems
            << QStringLiteral("%1: \"%2\" stands before any section; ignored").arg(name, key);
    // A file with only unknown sections leaves panel and probes empty, so nothing is watched.
    if (anySection)
        s.panel = panel.value_or(AlarmSettings::Panel{});
    return loaded;
}

QString note(const QString &path, const Loaded &loaded)
{
    // When the file could not be used, that reason takes the place of the problem list.
    const QString notUsed =
        SettingsFileReader::notUsedNote(path, loaded.read, QStringLiteral("no alarm is watched"));
    if (!notUsed.isEmpty())
        return notUsed;
    return loaded.problems.join(QLatin1Char('\n'));
}

QString numberText(double value)
{
    // QString::number does not follow the system's locale, so the point is always '.'.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

namespace {

QString switchText(bool on)
{
    return on ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

Outcome save(const QString &path, const AlarmSettings &settings)
{
    QString text;
    const auto line = [&text](const char *key, const QString &value) {
        text += QLatin1String(key) + QLatin1Char('=') + value + QLatin1Char('\n');
    };
    bool anyProbe = false;
    // Only probes with settings get a section. Limits are written only when set; the other keys
    // are always written. For example, high=80 alone gives high, deadband=0, delay=0, lost=0 and
    // latch=false.
    for (size_t i = 0; i < settings.probes.size(); ++i) {
        const std::optional<AlarmSettings::Probe> &p = settings.probes[i];
        if (!p)
            continue;
        anyProbe = true;
        text += QLatin1Char('[') + AlarmSource::probe(int(i)) + QStringLiteral("]\n");
        if (p->high)
            line("high", numberText(*p->high));
        if (p->low)
            line("low", numberText(*p->low));
        if (p->highHigh)
            line("highhigh", numberText(*p->highHigh));
        if (p->lowLow)
            line("lowlow", numberText(*p->lowLow));
        line("deadband", numberText(p->deadband));
        line("delay", numberText(p->delay));
        line("lost", QString::number(p->lost));
        line("latch", switchText(p->latch));
        text += QLatin1Char('\n');
    }
    // Without a [Panel] section a file with probes watches the panel by its
    // defaults, so a panel left unwatched is written as such.
    if (settings.panel || anyProbe) {
        const AlarmSettings::Panel panel =
            settings.panel.value_or(AlarmSettings::Panel{0, 0, false});
        text += QLatin1Char('[') + AlarmSource::panel() + QStringLiteral("]\n");
        line("lost", QString::number(panel.lost));
        line("delay", numberText(panel.delay));
        line("latch", switchText(panel.latch));
    }
    // With no probe and no panel the text is empty. An empty file loads with no section, so again
    // nothing is watched.
    return FileText::replaceFile(path, text);
}

} // namespace AlarmSettingsFile
