/*
 * Manages the desktop autostart entry that starts the program at login. entryPath finds where the
 * entry lives, command builds the arguments to repeat and entryText writes them as an escaped Exec
 * line. turnOn writes the entry and turnOff removes it; both return whether they succeeded and a
 * message for the user.
 */
#include "app/Autostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {
// One argument of an Exec line: quoted when it holds anything but plain
// characters, with '"', '`', '$' and '\' escaped inside the quotes; '%' is
// doubled because it starts a field code. The value as a whole then escapes
// its backslashes once more, as every string value of a desktop entry does.
QString execArgument(const QString &argument)
{
    // An empty argument, or one holding any of these characters, is quoted. For example, a\b
    // becomes "a\\b" inside quotes, and the final doubling makes it "a\\\\b". A '%' is always
    // doubled, so 50% becomes 50%%.
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    bool quote = argument.isEmpty();
    for (const QChar c : argument)
        quote = quote || reserved.contains(c);
    QString out;
    for (const QChar c : argument) {
        if (c == QLatin1Char('%'))
            out += QStringLiteral("%%");
        else if (quote && (c == QLatin1Char('"') || c == QLatin1Char('`') ||
                           c == QLatin1Char('$') || c == QLatin1Char('\\')))
            out += QLatin1Char('\\') + QString(c);
        else
            out += c;
    }
    if (quote)
        out = QLatin1Char('"') + out + QLatin1Char('"');
    // This second doubling applies to every backslash, including those added for the quotes.
    return out.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
}
} // namespace

QString Autostart::entryPath(const QString &xdgConfigHome, const QString &home)
{
    // XDG_CONFIG_HOME is used only when it is absolute; otherwise the path falls back to .config
    // in the home folder.
    const QString configHome = QDir::isAbsolutePath(xdgConfigHome)
                                   ? xdgConfigHome
                                   : QDir(home).filePath(QStringLiteral(".config"));
    return QDir::cleanPath(configHome + QStringLiteral("/autostart/quenovars.desktop"));
}

QStringList Autostart::command(const QString &executable, const CommandLine &line)
{
    QStringList command{executable};
    if (!line.dataDir.isEmpty())
        command << QStringLiteral("--data-dir") << QDir(line.dataDir).absolutePath();
    if (!line.legacyEncoding.isEmpty())
        command << QStringLiteral("--legacy-encoding") << line.legacyEncoding;
    return command;
}

QString Autostart::entryText(const QStringList &command)
{
    QStringList exec;
    for (const QString &argument : command)
        exec << execArgument(argument);
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=QuenovarS logger\n"
                          "Comment=Logs, charts and prints the panel's four temperature probes\n"
                          "Exec=%1\n"
                          "Icon=quenovars\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(exec.join(QLatin1Char(' ')));
}

Autostart::Result Autostart::turnOn(const QString &path, const QStringList &command)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return {false, QStringLiteral("autostart: cannot create the folder %1.").arg(folder)};
    // QSaveFile replaces the file only on commit, so a failed write leaves any earlier entry as it
    // was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(entryText(command).toUtf8()) < 0 ||
        !file.commit())
        return {false,
                QStringLiteral("autostart: cannot write %1: %2.").arg(path, file.errorString())};
    return {true, QStringLiteral("autostart: on; the program starts when you log in (%1 written).")
                      .arg(path)};
}

Autostart::Result Autostart::turnOff(const QString &path)
{
    // A broken link does not "exist", since exists() follows it, but isSymLink still reports it,
    // so it is removed too. Only an entry that is truly absent counts as already off.
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
        return {true, QStringLiteral("autostart: off; it was already off (no %1).").arg(path)};
    QFile file(path);
    if (!file.remove())
        return {false,
                QStringLiteral("autostart: cannot remove %1: %2.").arg(path, file.errorString())};
    return {true, QStringLiteral("autostart: off; the program no longer starts when you log in "
                                 "(%1 removed).")
                      .arg(path)};
}
