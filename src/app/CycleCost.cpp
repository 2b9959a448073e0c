#include "app/CycleCost.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QThread>
#include <cstdio>

namespace {
timespec threadTime()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now;
}

double milliseconds(const timespec &from, const timespec &to)
{
    return double(to.tv_sec - from.tv_sec) * 1e3 + double(to.tv_nsec - from.tv_nsec) / 1e6;
}
} // namespace

CycleCost::CycleCost(QObject *parent) : QObject(parent)
{
    // Waiting costs no processor time, so the time taken when the program
    // is about to wait is also the time it woke up with.
    connect(QThread::currentThread()->eventDispatcher(), &QAbstractEventDispatcher::aboutToBlock,
            this, &CycleCost::aboutToWait);
    QCoreApplication::instance()->installEventFilter(this);
}

void CycleCost::recordWritten()
{
    m_measuring = true;
    m_chartPainted = false;
}

bool CycleCost::eventFilter(QObject *watched, QEvent *event)
{
    // The chart draws on its view's viewport.
    if (m_measuring && event->type() == QEvent::Paint && watched->parent() &&
        watched->parent()->objectName() == QLatin1String("chtGraf1"))
        m_chartPainted = true;
    return false;
}

void CycleCost::aboutToWait()
{
    const timespec now = threadTime();
    if (m_measuring && m_chartPainted) {
        m_measuring = false;
        std::fprintf(stderr, "cycle cost: %.2f ms\n", milliseconds(m_wake, now));
        std::fflush(stderr);
    }
    if (!m_measuring)
        m_wake = now;
}
