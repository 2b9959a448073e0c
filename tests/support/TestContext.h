#pragma once

#include "core/AppContext.h"
#include "support/ImmediateWaiter.h"
#include "support/ManualClock.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TempProgramFolder.h"

// What a window under test takes from its surroundings: a program folder of
// its own (ExeName "quenovars"), a clock that moves only when told, waits that
// take no time and message boxes answered from a script.
struct TestContext
{
    TestContext() = default;
    explicit TestContext(const QDateTime &start) : clock(start) {}

    TempProgramFolder folder;
    ManualClock clock;
    ImmediateWaiter waiter;
    ScriptedMessageBoxes boxes;
    AppContext context{folder.paths(), clock, waiter, boxes};
};
