#include "frontends/web/page_clock.h"

#include <emscripten.h>

#include "platform/pc/vga.h"

namespace frontends::web {

namespace {
// Browser timers wake a millisecond or so late; a wait for the 64 us retrace sleeps until
// this long before it and then watches the clock.
constexpr double kRetraceWakeMarginMs = 1.5;

// Yields to the browser for `ms`. A page hidden meanwhile stays in the wait until it is
// shown again, and the result is the time it spent hidden; -1 when the page fed a key into
// the model first.
EM_ASYNC_JS(double, PageWait, (double ms), { return await Module.page.wait(ms); });
}  // namespace

PageClock::PageClock() : start_ms_(emscripten_get_now()) {}

platform::TimeNs PageClock::Now() const {
  return static_cast<platform::TimeNs>((emscripten_get_now() - start_ms_ - hidden_ms_) * 1e6);
}

void PageClock::WaitUntil(platform::TimeNs, platform::TimeNs latest) {
  const bool retrace = platform::pc::IsRetraceWait(latest);
  const double sleep_ms = static_cast<double>(latest - Now()) / 1e6 - (retrace ? kRetraceWakeMarginMs : 0);
  if (sleep_ms > 0) {
    const double hidden_ms = PageWait(sleep_ms);
    if (hidden_ms < 0) return;  // a key: the model looks at it now
    hidden_ms_ += hidden_ms;
    if (hidden_ms > 0) return;  // shown again: the deadline has not passed in the model
  }
  if (retrace) {
    while (Now() < latest) {
    }
  }
}

}  // namespace frontends::web
