#pragma once

#include "app/CommandLine.h"

#include <optional>

// The commands that answer or write a file and end, with no window and no
// logging: --help, --version, --autostart, --list-ports, --render, --export,
// --render-range and --report. Each makes the application object it needs
// (a core one, or a widgets one on the offscreen platform for drawing), so
// none needs a display, takes the data folder's lock or opens the port.
class HeadlessCommands
{
public:
    // Runs the command the line asks for and returns its exit code; no value
    // when the line asks for none of them and the logger is to start. The
    // line is one without an error.
    static std::optional<int> run(const CommandLine &line, int argc, char *argv[]);
};
