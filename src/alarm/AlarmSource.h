#pragma once

#include <QString>
#include <optional>

// Where an alarm comes from, by the name the settings file, the journal, the
// screen and the broker use: the probes "V01".."V04" (the commands the panel
// answers them by), and "Panel" for the panel itself.
namespace AlarmSource {

inline constexpr int ProbeCount = 4;

// "V01" for probe 0 ... "V04" for probe 3.
QString probe(int index);
QString panel();

// The probe a name stands for, 0..3; nothing for the panel or any other name.
std::optional<int> probeIndex(const QString &source);

} // namespace AlarmSource
