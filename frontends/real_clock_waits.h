// How a front-end waits on the real clock for the model's next moment, reading its input
// meanwhile. A wait for the retrace bit ends a port read or two before a retrace, which lasts
// only two scan lines (64 us): a late wake-up would miss it and the waiter would lose a whole
// frame, so such a wait sleeps until kRetraceWakeMargin before it and watches the clock for
// the rest.
#pragma once

#include <chrono>
#include <functional>

#include "platform/pc/clock.h"

namespace frontends {

// Sleeps until `until` while reading the front-end's input; true when it fed input into the
// model (or the program is ending), which ends the model's wait early. `before_retrace` says
// that a retrace follows right after `until`.
using HostSleep = std::function<bool(std::chrono::steady_clock::time_point until, bool before_retrace)>;

// Makes the clock's waits go through `sleep`, with wake-ups as exact as the kernel can make
// them. Watching the clock stops once `halted` is set (the program's end is then an event of
// the model). Both must outlive the clock's use.
void UseRealClockWaits(platform::RealClock& clock, HostSleep sleep, const bool& halted);

}  // namespace frontends
