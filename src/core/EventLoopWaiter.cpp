#include "core/EventLoopWaiter.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

void EventLoopWaiter::wait(std::chrono::milliseconds duration)
{
    QElapsedTimer elapsed;
    elapsed.start();
    // A timer may fire a little early on some platforms: keep going until the
    // monotonic clock agrees the time has passed.
    while (elapsed.elapsed() < duration.count()) {
        QEventLoop loop;
        QTimer::singleShot(std::chrono::milliseconds(duration.count() - elapsed.elapsed()),
                           Qt::PreciseTimer, &loop, &QEventLoop::quit);
        // A loop that cannot run (the program is ending) would turn this
        // into a busy spin: stop waiting instead.
        if (loop.exec() != 0)
            break;
    }
}
