// The web page's clock: the browser's monotonic time less the time the page spent hidden,
// so that a tab shown again goes on where it stopped instead of catching up. Its waits yield
// to the browser's event loop (ASYNCIFY): they end at the deadline, when a key has come, or,
// for a hidden page, once it is shown again.
#pragma once

#include "platform/pc/clock.h"

namespace frontends::web {

class PageClock final : public platform::Clock {
 public:
  PageClock();
  platform::TimeNs Now() const override;
  void Spend(platform::TimeNs) override {}
  using Clock::WaitUntil;
  void WaitUntil(platform::TimeNs deadline, platform::TimeNs latest) override;
  bool IsVirtual() const override { return false; }

 private:
  double start_ms_;
  double hidden_ms_ = 0;
};

}  // namespace frontends::web
