#pragma once

#include "core/AppPaths.h"

#include <functional>
#include <memory>

class BytePort;
class Clock;
class Waiter;
class MessageBoxes;

// What every window takes from its surroundings: where files live, the clock,
// the event-pumping wait and the message boxes. Tests fill it with their own.
struct AppContext
{
    AppPaths paths;
    const Clock &clock;
    Waiter &waiter;
    MessageBoxes &messageBoxes;
    // Makes the panel's serial port; tests hand in a fake or a pseudo-terminal.
    std::function<std::unique_ptr<BytePort>()> makePort;
};
