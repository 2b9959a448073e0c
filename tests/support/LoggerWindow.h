#pragma once

#include "app/frmMain.h"
#include "station/Station.h"

// The logger and its window, made as the program makes them: the Station
// first, then the window that shows it (and goes first).
struct LoggerWindow
{
    explicit LoggerWindow(const AppContext &context, const PortFactory &makePort = {})
        : station(context, makePort), main(context, station, makePort)
    {
    }

    // The logger loaded, then the window placed.
    void load()
    {
        station.load();
        main.load();
    }

    Station station;
    frmMain main;
};
