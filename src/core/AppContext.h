#pragma once

#include "core/AppPaths.h"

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
};
