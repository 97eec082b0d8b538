#include "platform/pc/clock.h"

#include <thread>

namespace platform {

RealClock::RealClock() : start_(std::chrono::steady_clock::now()) {}

TimeNs RealClock::Now() const {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start_)
      .count();
}

void RealClock::WaitUntil(TimeNs deadline) {
  const auto at = start_ + std::chrono::nanoseconds(deadline);
  if (sleeper_) {
    sleeper_(deadline, at);
  } else {
    std::this_thread::sleep_until(at);
  }
}

}  // namespace platform
