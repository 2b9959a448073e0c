// Tells the scripts which serial device the program would open for its panel,
// using the program's own settings reader and port lookup, so that the two
// can never disagree.
//
//   port-lookup PROGRAM_FOLDER [EXENAME]
//
// Prints one key=value line each for com, n, baud, id, device, link and
// reason, in that order; a key with nothing to say has an empty value. No
// value holds a line break, so a script reads the lines without eval:
//
//   while IFS= read -r line; do
//     value=${line#*=}
//     case ${line%%=*} in
//       com) com=$value ;; n) n=$value ;; ...
//     esac
//   done <<<"$(port-lookup "$app_dir")"
//
// (Splitting with IFS='=' read -r key value would drop the last character of
// a value that ends in its only '='; cutting at the first '=' keeps it.)
// Missing or unreadable settings give the defaults, as they do in the
// program. Exits 0 whether or not a device was found; 2 on wrong arguments.
#include "core/AppPaths.h"
#include "core/PanelSettingsFile.h"
#include "panel/PortNames.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace {
// A quoted setting may span lines; control characters become '?' so that
// every value stays on its own line.
QString oneLine(QString text)
{
    for (QChar &c : text) {
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char('?');
    }
    return text;
}

void print(QTextStream &out, const char *key, const QString &value)
{
    out << key << '=' << oneLine(value) << '\n';
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    QTextStream err(stderr);
    if (args.size() < 2 || args.size() > 3 || !QFileInfo(args[1]).isDir()) {
        if (args.size() >= 2 && args.size() <= 3)
            err << "port-lookup: " << args[1] << " is not a folder.\n";
        err << "usage: port-lookup PROGRAM_FOLDER [EXENAME]\n"
               "Prints the panel port the program in PROGRAM_FOLDER would open "
               "(EXENAME defaults to quenovars).\n";
        return 2;
    }
    // The program knows its folder as an absolute path; so do its COMn links.
    const AppPaths paths(QDir(args[1]).absolutePath(),
                         args.size() == 3 ? args[2] : QStringLiteral("quenovars"));

    PanelSettings settings;
    PanelSettingsFile::load(paths.windowIniPath(QStringLiteral("Panel1")), settings);

    const PortNames::Choice port = PortNames::portText(settings.Com);
    QString n, device, link, reason = port.reason;
    if (port.ok()) {
        bool number = false;
        port.value.toInt(&number);
        if (number) {
            n = port.value;
            link = paths.inProgramFolder(QStringLiteral("COM") + n);
        }
        const PortNames::Choice found = PortNames::device(port.value, paths.programFolder());
        device = found.value;
        reason = found.reason;
    }

    QTextStream out(stdout);
    print(out, "com", settings.Com.trimmed());
    print(out, "n", n);
    // Trimmed, as the program takes the rate.
    print(out, "baud", settings.Baud.trimmed());
    print(out, "id", settings.ID);
    print(out, "device", device);
    print(out, "link", link);
    print(out, "reason", reason);
    return 0;
}
