// The web page's clock: the model's time runs by what its accesses cost and by its waits,
// as on the virtual clock, and a wait sleeps until the browser's time reaches its deadline,
// so the two stay together. The model cannot read the browser's time directly: it is coarse
// (0.1 ms steps in a page that is not cross-origin isolated), longer than the 64 us vertical
// retrace, and a program waiting for the retrace would miss most of them. The browser's time
// leaves out the time the page spent hidden, so that a tab shown again goes on where it
// stopped instead of catching up. The waits yield to the browser's event loop
// (ASYNCIFY): they end at the deadline, when a key has come, or, for a hidden page, once it
// is shown again. A hurried wait sleeps for a part of its time, and the model keeps the
// rest as a lead over the browser's time.
#pragma once

#include "platform/pc/clock.h"

namespace frontends::web {

class PageClock final : public platform::Clock {
 public:
  PageClock();
  platform::TimeNs Now() const override { return now_; }
  void Spend(platform::TimeNs ns) override { now_ += ns; }
  using Clock::WaitUntil;
  void WaitUntil(platform::TimeNs deadline, platform::TimeNs latest, int speed) override;
  bool IsVirtual() const override { return false; }

 private:
  // The browser's time since the start, less the hidden time, plus what hurried waits gained.
  platform::TimeNs PageNow() const;

  double start_ms_;
  double hidden_ms_ = 0;
  double hurried_ms_ = 0;
  platform::TimeNs now_ = 0;
};

}  // namespace frontends::web
