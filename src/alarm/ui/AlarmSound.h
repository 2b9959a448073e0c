#pragma once

#include <QObject>
#include <QString>
#include <QTemporaryFile>

class QSoundEffect;

// The alarm's sound through the desktop's audio: a short tone, again and
// again, while it is on. A machine without a sound device is no fault: the
// alarms show on screen all the same, and available() says so.
class AlarmSound : public QObject
{
    Q_OBJECT
public:
    explicit AlarmSound(QObject *parent = nullptr);
    ~AlarmSound() override;

    void setOn(bool on);
    bool isOn() const { return m_on; }
    // Whether the tone can be played; false once the audio said no.
    bool available() const;

    // The tone: 16-bit mono PCM in a WAV file's bytes.
    static QByteArray tone();

private:
    void prepare();

    bool m_prepared = false;
    QTemporaryFile m_file;
    QSoundEffect *m_effect = nullptr;
    bool m_on = false;
};
