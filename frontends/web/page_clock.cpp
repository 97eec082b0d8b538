#include "frontends/web/page_clock.h"

#include <emscripten.h>

#include <algorithm>

namespace frontends::web {

namespace {
// Yields to the browser for `ms`. A page hidden meanwhile stays in the wait until it is
// shown again, and the result is the time it spent hidden; -1 when the page fed a key into
// the model first.
EM_ASYNC_JS(double, PageWait, (double ms), { return await Module.page.wait(ms); });
}  // namespace

PageClock::PageClock() : start_ms_(emscripten_get_now()) {}

platform::TimeNs PageClock::PageNow() const {
  return static_cast<platform::TimeNs>((emscripten_get_now() - start_ms_ - hidden_ms_ + hurried_ms_) * 1e6);
}

void PageClock::WaitUntil(platform::TimeNs deadline, platform::TimeNs latest, int speed) {
  if (deadline <= now_) return;
  // Woken at `latest`, the model serves what comes from `deadline` on at once.
  const platform::TimeNs before = PageNow();
  const double sleep_ms = static_cast<double>(latest - before) / 1e6 / speed;
  if (sleep_ms > 0) {
    const double hidden_ms = PageWait(sleep_ms);
    if (hidden_ms > 0) hidden_ms_ += hidden_ms;
    hurried_ms_ += static_cast<double>(platform::HurriedGain(PageNow() - before,
                                                             static_cast<platform::TimeNs>(sleep_ms * 1e6), speed)) /
                   1e6;
    // A key, or the page shown again before the deadline passed in the model: the model
    // goes on from the page's time, and waits again if it has nothing to do.
    if (hidden_ms != 0) {
      now_ = std::clamp(PageNow(), now_, deadline);
      return;
    }
  }
  now_ = deadline;
}

}  // namespace frontends::web
