#pragma once

#include "core/DayLogLine.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <array>
#include <optional>

// Day files written as the logger writes them, and the readings that went
// into them, for checking what an export makes of them.
class ExportFiles
{
public:
    // One reading as the logger took it: when, and the values the panel
    // gave.
    struct Reading
    {
        qint64 utcMilliseconds = 0;
        std::array<std::optional<float>, 4> value;
    };

    ExportFiles() { QDir(m_dir.path()).mkpath(QStringLiteral("quenovarsLog")); }

    QString folder() const { return m_dir.path(); }
    QString logFolder() const
    {
        return QDir(m_dir.path()).filePath(QStringLiteral("quenovarsLog"));
    }
    QString dayFile(QDate day) const
    {
        return QDir(logFolder())
            .filePath(day.toString(QStringLiteral("yyMMdd")) + QStringLiteral(".txt"));
    }
    QString file(const QString &name) const { return QDir(m_dir.path()).filePath(name); }

    void write(const QString &path, const QByteArray &bytes) const
    {
        QFile out(path);
        if (out.open(QIODevice::WriteOnly))
            out.write(bytes);
    }

    // The day `day` read every `stepSeconds` seconds of real time from its
    // local midnight on, its line times as the computer's clock showed them
    // (so a day when the clock is set back has an hour twice). Every
    // seventh reading lacks V02, every 53rd all four values, as an earlier
    // installation's file may.
    QList<Reading> writeDay(QDate day, int stepSeconds) const
    {
        QList<Reading> readings;
        QByteArray bytes;
        const qint64 start = day.startOfDay().toSecsSinceEpoch();
        const qint64 end = day.addDays(1).startOfDay().toSecsSinceEpoch();
        int i = 0;
        for (qint64 t = start; t < end; t += stepSeconds, ++i) {
            const QDateTime when = QDateTime::fromSecsSinceEpoch(t);
            const std::array<float, 4> values{float(i % 400) / 8.0f - 20.3f, 21.5f + float(i % 7),
                                              -3.25e-3f * float(i % 11), 1e5f + float(i)};
            Reading reading{t * 1000, {}};
            if (i % 53 == 0) {
                bytes += '"' + when.toString(QStringLiteral("hh:mm")).toLatin1() + "\",,,,\r\n";
            } else if (i % 7 == 0) {
                QByteArray line = DayLogLine::write(values, when);
                // The second field cut out: ,V01,V02, becomes ,V01,,
                const qsizetype first = line.indexOf(',', 8);
                const qsizetype second = line.indexOf(',', first + 1);
                line.remove(first + 1, second - first - 1);
                bytes += line;
                reading.value = {values[0], std::nullopt, values[2], values[3]};
            } else {
                bytes += DayLogLine::write(values, when);
                reading.value = {values[0], values[1], values[2], values[3]};
            }
            readings << reading;
        }
        write(dayFile(day), bytes);
        return readings;
    }

    QByteArray read(const QString &path) const
    {
        QFile in(path);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }

private:
    QTemporaryDir m_dir;
};
