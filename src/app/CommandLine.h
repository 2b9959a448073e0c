#pragma once

#include <QDate>
#include <QSize>
#include <QString>
#include <QStringList>

// The program's command line, read before any application object exists so
// that the display platform can still be chosen.
struct CommandLine
{
    enum class Autostart
    {
        Unchanged,
        On,
        Off
    };

    bool help = false;
    bool version = false;
    bool offscreen = false;
    // --service: log with no window and no display, as the system service
    // runs the program; only --data-dir and --legacy-encoding go with it.
    bool service = false;
    // --list-ports: print the serial devices present and end.
    bool listPorts = false;
    QString dataDir; // empty: the usual place (see AppPaths::resolve)
    Autostart autostart = Autostart::Unchanged;
    // --legacy-encoding NAME: the code page of files that are not UTF-8
    // (see FileText); empty when not given.
    QString legacyEncoding;
    // --render DAYFILE OUT: draw that day's chart into OUT (.png, .svg or
    // .pdf) and end; renderDay empty when not asked for.
    QString renderDay;
    QString renderImage;
    QSize renderSize; // --size WxH; invalid when not given (the usual size)
    // --render-range FROM TO OUT: draw the days FROM..TO into OUT (renderImage)
    // and end; renderRangeFrom invalid when not asked for.
    QDate renderRangeFrom;
    QDate renderRangeTo;
    // --export FROM TO OUT: write the readings of the days FROM..TO into OUT
    // and end; exportFile empty when not asked for. --format influx writes
    // InfluxDB line protocol instead of comma-separated values.
    QDate exportFrom;
    QDate exportTo;
    QString exportFile;
    bool exportInflux = false;
    // --report FROM TO OUT.pdf: the report of the days FROM..TO into OUT and
    // end; reportFile empty when not asked for.
    QDate reportFrom;
    QDate reportTo;
    QString reportFile;
    QString error;    // set when the line is wrong; nothing else then counts
    QString helpText; // what --help prints

    static CommandLine parse(const QStringList &arguments);

    // What --size accepts for each side, in pixels.
    static constexpr int MinImageSide = 64;
    static constexpr int MaxImageSide = 8192;
};

// The Qt platform to run on and the line that says why, or empty strings when
// Qt's own choice stands. Without a display (no DISPLAY, no WAYLAND_DISPLAY
// and no QT_QPA_PLATFORM) the program runs offscreen instead of failing.
struct PlatformChoice
{
    QString platform;
    QString message;

    static PlatformChoice choose(bool offscreenOption, const QString &display,
                                 const QString &waylandDisplay, const QString &qpaPlatform);
};
