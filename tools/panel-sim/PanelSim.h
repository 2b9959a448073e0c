#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>

class QSocketNotifier;

// A measuring panel on a pseudo-terminal: answers "V01".."V04" (after its
// address) with four slowly drifting temperatures, and can be told to
// misbehave in the ways a real line does.
class PanelSim : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        QString linkPath;         // a link to the terminal, e.g. <program folder>/COM7
        QByteArray id;            // address prefix of requests and replies
        bool silent = false;      // never answer
        int delayMs = 0;          // wait this long before answering
        bool split = false;       // send each reply in small pieces
        bool garbage = false;     // send noise before each reply
        QByteArray valueOverride; // answer with this text instead of the value
        // Read at each request: the text to answer with, or "silent" for no
        // answer; a test changes the panel's values without restarting it.
        QString valueFile;
        int hangupAfter = -1; // drop the line after this many requests
        int floodMs = -1;     // send an unrequested V04 line every this many ms
    };

    explicit PanelSim(Options options, QObject *parent = nullptr);
    ~PanelSim() override;

    // Opens the terminal and makes the link; false with a message on stderr.
    bool start();

    // The value the panel reports for k (1..4) right now.
    double value(int k) const;

private:
    void onReadable();
    void onRequest(const QByteArray &line);
    void reply(int k, const QByteArray &fromFile = {});
    void send(const QByteArray &bytes);
    void hangUp();
    void floodLine();
    void log(const QString &text) const;

    Options m_options;
    int m_master = -1;
    int m_slave = -1;
    QSocketNotifier *m_notifier = nullptr;
    QByteArray m_line;
    int m_requests = 0;
    QElapsedTimer m_running;
};
