#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <array>
#include <optional>

// One reading as the plant's subscribers get it, a JSON object in UTF-8:
//
//   {"time":"2026-12-13T14:05:10+01:00","values":[23.5,24.1,null,22.75],
//    "labels":["Naziv1","Naziv2","Naziv3","Naziv4"],"panel":"Line 3","seq":17}
//
// A value the panel did not give in the reading's cycle is null. The values
// are written as the day's log writes them, so both read back as the same
// single-precision numbers. `seq` counts the readings of this program folder
// from 1 and never repeats, so a subscriber can drop a reading that came
// twice (a broker that went away before acknowledging it).
struct ReadingMessage
{
    QDateTime time;
    std::array<std::optional<float>, 4> values;
    std::array<QString, 4> labels;
    QString panel;

    // A reading as the day log took it: a value the panel did not give in
    // its cycle (`given` false) is left out, whatever `temp` still holds.
    static ReadingMessage fromReading(const QDateTime &when, const std::array<float, 4> &temp,
                                      const std::array<bool, 4> &given,
                                      const std::array<QString, 4> &labels, const QString &panel);

    // The time with its offset from UTC (ClockFormats::withOffset), the
    // strings and numbers as JsonText writes them.
    QByteArray json(qint64 seq) const;
};
