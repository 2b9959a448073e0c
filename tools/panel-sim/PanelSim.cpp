/*
 * Simulates a measuring panel on a pseudo-terminal. start opens the master end, holds the terminal
 * end open in raw mode, optionally links it under a chosen path, and watches the master for input.
 * onReadable gathers bytes into m_line until a carriage return. onRequest matches the line against
 * id + "V0" + digit, then logs it, stays silent, delays, or calls reply. reply builds the text and
 * hands it to send, which writes it whole or in timed pieces. hangUp closes both ends and quits
 * the event loop, so every timed writer checks m_master first.
 */
#include "PanelSim.h"

#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>
#include <QTime>
#include <QTimer>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {
// Typical readings of the four probes; each drifts around its own.
constexpr double Base[4] = {21.5, 23.0, 35.2, -4.0};
// With the defaults, a 12-byte reply "XYV01=21.5\r\n" goes out as six two-byte pieces at 0, 15,
// 30, 45, 60 and 75 ms.
constexpr int SplitPieceBytes = 2;
constexpr int SplitGapMs = 15;

// Resumes from where a partial write stopped and retries an interrupted call. Any other error,
// such as EAGAIN on the nonblocking master when its buffer is full, drops the rest.
void writeAll(int fd, const QByteArray &bytes)
{
    qsizetype at = 0;
    while (at < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + at, size_t(bytes.size() - at));
        if (n > 0)
            at += n;
        else if (n < 0 && errno != EINTR)
            return; // full because no one reads: the reply is lost, as on a real line
    }
}
} // namespace

PanelSim::PanelSim(Options options, QObject *parent)
    : QObject(parent), m_options(std::move(options))
{
    // value() measures its drift from this moment.
    m_running.start();
}

PanelSim::~PanelSim()
{
    if (!m_options.linkPath.isEmpty())
        QFile::remove(m_options.linkPath);
    if (m_master >= 0)
        ::close(m_master);
    if (m_slave >= 0)
        ::close(m_slave);
}

bool PanelSim::start()
{
    // O_NOCTTY keeps the terminal from becoming the controlling terminal of this process.
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0) {
        std::perror("panel-sim: pseudo-terminal");
        return false;
    }
    const char *name = ::ptsname(m_master);
    if (!name) {
        std::perror("panel-sim: ptsname");
        return false;
    }
    const QString slavePath = QString::fromLocal8Bit(name);

    // Holding the terminal's own end open keeps it alive while the program
    // closes and reopens its port; raw mode passes every byte as it is.
    m_slave = ::open(name, O_RDWR | O_NOCTTY);
    termios raw{};
    if (m_slave < 0 || ::tcgetattr(m_slave, &raw) != 0) {
        std::perror("panel-sim: terminal");
        return false;
    }
    ::cfmakeraw(&raw);
    ::tcsetattr(m_slave, TCSANOW, &raw);
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);

    if (!m_options.linkPath.isEmpty()) {
        // QFile::link fails if something already exists at the new name, so a leftover link is
        // removed first.
        QFile::remove(m_options.linkPath);
        if (!QFile::link(slavePath, m_options.linkPath)) {
            std::fprintf(stderr, "panel-sim: cannot link %s\n", qPrintable(m_options.linkPath));
            return false;
        }
    }

    if (m_options.floodMs >= 0) {
        // A device that chatters: lines nobody asked for, as fast as told.
        auto *flood = new QTimer(this);
        // A flood interval of 0 is raised to 1 ms.
        flood->setInterval(std::max(m_options.floodMs, 1));
        connect(flood, &QTimer::timeout, this, &PanelSim::floodLine);
        flood->start();
    }

    m_notifier = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &PanelSim::onReadable);
    log(QStringLiteral("ready on %1%2")
            .arg(slavePath, m_options.linkPath.isEmpty()
                                ? QString()
                                : QStringLiteral(" linked as ") + m_options.linkPath));
    return true;
}

double PanelSim::value(int k) const
{
    // One slow swing of half a degree every few minutes, each probe its own.
    const double minutes = double(m_running.elapsed()) / 60000.0;
    // Example: k = 1 right after start gives 21.5 + 0.5·sin(1) ≈ 21.92, which rounds to 21.9. Each
    // swing takes π minutes.
    const double v = Base[k - 1] + 0.5 * std::sin(minutes * 2.0 + k);
    return std::round(v * 10.0) / 10.0;
}

void PanelSim::onReadable()
{
    char buffer[256];
    // A failed or empty read, such as EAGAIN, leaves the partial line as it was.
    const ssize_t n = ::read(m_master, buffer, sizeof buffer);
    if (n <= 0)
        return;
    for (ssize_t i = 0; i < n; ++i) {
        const char c = buffer[i];
        // A carriage return ends a request and line feeds are ignored. A line is capped at 1024
        // bytes, and the excess is dropped until the next return.
        if (c == '\r') {
            onRequest(m_line);
            m_line.clear();
            if (m_master < 0)
                return;
        } else if (c != '\n' && m_line.size() < 1024) {
            m_line.append(c);
        }
    }
}

void PanelSim::onRequest(const QByteArray &line)
{
    ++m_requests;
    int k = 0;
    // Only an exact match counts: with id "XY", "XYV03" gives k = 3, while "XYV03 " or "XYV05"
    // give 0.
    for (int n = 1; n <= 4; ++n) {
        if (line == m_options.id + QByteArrayLiteral("V0") + char('0' + n))
            k = n;
    }
    QByteArray fromFile;
    // Read afresh at every request. A missing or unreadable file leaves fromFile empty, so the
    // override or computed value is used.
    if (!m_options.valueFile.isEmpty()) {
        QFile file(m_options.valueFile);
        if (file.open(QIODevice::ReadOnly))
            fromFile = file.readAll().trimmed();
    }
    if (k == 0) {
        // Percent-encoding makes control bytes visible in the log, while space, '=', '.' and '-'
        // stay literal.
        log(QStringLiteral("got %1  (not a request of this panel)")
                .arg(QString::fromLatin1(line.toPercentEncoding(" =.-"))));
    } else if (m_options.silent || fromFile == "silent") {
        log(QStringLiteral("got %1  (silent)").arg(QString::fromLatin1(line)));
    } else if (m_options.delayMs > 0) {
        // The file text is captured as read now, not when the delayed reply is sent.
        QTimer::singleShot(m_options.delayMs, this, [this, k, fromFile] { reply(k, fromFile); });
    } else {
        reply(k, fromFile);
    }
    // Every request counts toward hanging up, including ones not meant for this panel.
    if (m_options.hangupAfter >= 0 && m_requests >= m_options.hangupAfter) {
        // Let a reply already due go out first, as a line dropping mid-run would.
        QTimer::singleShot(m_options.delayMs + 50, this, &PanelSim::hangUp);
    }
}

void PanelSim::reply(int k, const QByteArray &fromFile)
{
    if (m_master < 0)
        return;
    // Priority order: the file's text, then the override, then the drifting value with one
    // decimal.
    const QByteArray number = !fromFile.isEmpty() ? fromFile
                              : !m_options.valueOverride.isEmpty()
                                  ? m_options.valueOverride
                                  : QByteArray::number(value(k), 'f', 1);
    const QByteArray text = m_options.id + QByteArrayLiteral("V0") + char('0' + k) + '=' + number;
    log(QStringLiteral("got %1V0%2  sent %3")
            .arg(QString::fromLatin1(m_options.id))
            .arg(k)
            .arg(QString::fromLatin1(text)));
    if (m_options.garbage)
        send(QByteArrayLiteral("\x01#?~noise\x7f\r\n"));
    send(text + QByteArrayLiteral("\r\n"));
}

void PanelSim::send(const QByteArray &bytes)
{
    if (!m_options.split) {
        writeAll(m_master, bytes);
        return;
    }
    // Piece i is scheduled at i·15 ms. The pieces are written only while the line is still open.
    for (qsizetype at = 0; at < bytes.size(); at += SplitPieceBytes) {
        const QByteArray piece = bytes.mid(at, SplitPieceBytes);
        QTimer::singleShot(int(at / SplitPieceBytes) * SplitGapMs, this, [this, piece] {
            if (m_master >= 0)
                writeAll(m_master, piece);
        });
    }
}

void PanelSim::floodLine()
{
    // Unrequested lines always carry probe 4 and do not count toward hangupAfter.
    if (m_master >= 0)
        writeAll(m_master, m_options.id + QByteArrayLiteral("V04=") +
                               QByteArray::number(value(4), 'f', 1) + QByteArrayLiteral("\r\n"));
}

void PanelSim::hangUp()
{
    if (m_master < 0)
        return;
    log(QStringLiteral("hanging up after %1 requests").arg(m_requests));
    // The notifier goes before the descriptor it watches is closed.
    delete m_notifier;
    m_notifier = nullptr;
    ::close(m_master);
    m_master = -1;
    if (m_slave >= 0) {
        ::close(m_slave);
        m_slave = -1;
    }
    // Ends app.exec() in main, after which the simulator's destructor removes the link.
    QCoreApplication::quit();
}

void PanelSim::log(const QString &text) const
{
    std::printf("%s  %s\n",
                qPrintable(QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz"))),
                qPrintable(text));
    // Flushed so the log appears at once when output goes to a pipe.
    std::fflush(stdout);
}
