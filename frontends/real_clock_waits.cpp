/*
 * Routes the model clock's waits through the front-end's sleep and spins through the last stretch
 * before a retrace.
 */
#include "frontends/real_clock_waits.h"

#include <sys/prctl.h>

#include "platform/pc/vga.h"

namespace frontends {

void UseRealClockWaits(platform::RealClock& clock, HostSleep sleep, const bool& halted) {
  prctl(PR_SET_TIMERSLACK, 1UL);  // the default slack is 50 us
  clock.SetSleeper(
      [sleep = std::move(sleep), &halted](platform::TimeNs deadline, std::chrono::steady_clock::time_point at) {
        const bool retrace = platform::pc::IsRetraceWait(deadline);
        if (sleep(retrace ? at - platform::pc::kRetraceWakeMargin : at, retrace) || !retrace) return;
        // halted is captured by reference, so a change made during the wait is seen here.
        while (!halted && std::chrono::steady_clock::now() < at) {
        }
      });
}

}  // namespace frontends
