#pragma once

struct CommandLine;

// `quenovars --service`: the logger with no window, no display and no
// desktop session, as the system service runs it. It takes the data folder's
// lock as the window does (another logger there: exit 3), logs, judges the
// alarms, publishes, prints the daily chart and the scheduled report off
// screen, tells systemd that it is ready and alive, writes what goes wrong to
// its standard error (the service's journal), and ends cleanly on SIGTERM.
class LoggerService
{
public:
    static int run(const CommandLine &line, int argc, char *argv[]);
};
