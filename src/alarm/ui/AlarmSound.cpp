#include "alarm/ui/AlarmSound.h"

#include <QDir>
#include <QSoundEffect>
#include <QUrl>
#include <QtEndian>
#include <cmath>
#include <numbers>

namespace {
constexpr int Rate = 22050;

void put16(QByteArray &out, quint16 v)
{
    const quint16 le = qToLittleEndian(v);
    out.append(reinterpret_cast<const char *>(&le), 2);
}

void put32(QByteArray &out, quint32 v)
{
    const quint32 le = qToLittleEndian(v);
    out.append(reinterpret_cast<const char *>(&le), 4);
}
} // namespace

QByteArray AlarmSound::tone()
{
    // Two short beeps at 880 Hz, then a pause: plain enough to be heard
    // over a machine room, soft at the edges so it does not click.
    QByteArray samples;
    const auto beep = [&](double seconds) {
        const int n = int(seconds * Rate);
        for (int i = 0; i < n; ++i) {
            const double edge = std::min({1.0, i / (0.01 * Rate), (n - i) / (0.01 * Rate)});
            const double v = 0.5 * edge * std::sin(2 * std::numbers::pi * 880 * i / Rate);
            put16(samples, quint16(qint16(v * 32767)));
        }
    };
    const auto pause = [&](double seconds) {
        samples.append(QByteArray(int(seconds * Rate) * 2, '\0'));
    };
    beep(0.15);
    pause(0.1);
    beep(0.15);
    pause(0.6);

    QByteArray wav("RIFF");
    put32(wav, quint32(36 + samples.size()));
    wav.append("WAVEfmt ");
    put32(wav, 16);
    put16(wav, 1); // PCM
    put16(wav, 1); // mono
    put32(wav, Rate);
    put32(wav, Rate * 2);
    put16(wav, 2);
    put16(wav, 16);
    wav.append("data");
    put32(wav, quint32(samples.size()));
    return wav + samples;
}

AlarmSound::AlarmSound(QObject *parent) : QObject(parent) {}

void AlarmSound::prepare()
{
    // Made when an alarm first sounds: a logger without alarms never
    // touches the sound system, nor leaves a tone file behind.
    if (m_prepared)
        return;
    m_prepared = true;
    m_file.setFileTemplate(QDir::tempPath() + QStringLiteral("/quenovars-alarm-XXXXXX.wav"));
    if (!m_file.open())
        return;
    m_file.write(tone());
    m_file.flush();
    m_effect = new QSoundEffect(this);
    m_effect->setLoopCount(QSoundEffect::Infinite);
    m_effect->setSource(QUrl::fromLocalFile(m_file.fileName()));
}

AlarmSound::~AlarmSound() = default;

bool AlarmSound::available() const
{
    // Not yet asked for, it is not known to be missing.
    return !m_prepared || (m_effect && m_effect->status() != QSoundEffect::Error);
}

void AlarmSound::setOn(bool on)
{
    if (on == m_on)
        return;
    m_on = on;
    if (on)
        prepare();
    if (!m_effect)
        return;
    if (on)
        m_effect->play();
    else
        m_effect->stop();
}
