/*
 * Sets up a logger's data folder: the constructor creates the program folder, reporting failure
 * only on standard error, and take() claims its instance lock, refusing only when another logger
 * holds it.
 */
#include "app/LoggerFolder.h"

#include "app/Console.h"

#include <QDir>

// m_lock can be built from m_paths because m_paths is declared first, so it already holds the
// moved-in paths.
LoggerFolder::LoggerFolder(AppPaths paths) : m_paths(std::move(paths)), m_lock(m_paths)
{
    if (!m_paths.makeProgramFolder())
        Console::say(stderr, QStringLiteral("quenovars: cannot create the folder %1; settings and "
                                            "readings cannot be saved there.")
                                 .arg(m_paths.programFolder()));
}

bool LoggerFolder::take()
{
    if (m_lock.take() == InstanceLock::State::HeldElsewhere)
        return false;
    if (m_lock.state() == InstanceLock::State::Unavailable)
        Console::say(stderr,
                     QStringLiteral("quenovars: %1; a second start on this folder would not be "
                                    "noticed.")
                         .arg(m_lock.reason()));
    return true;
}

QString LoggerFolder::heldElsewhere() const
{
    return QStringLiteral("quenovars: already running for %1 (pid %2)")
        .arg(QDir::toNativeSeparators(m_paths.programFolder()))
        .arg(m_lock.holderPid());
}
