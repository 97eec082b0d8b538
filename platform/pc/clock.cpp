#include "platform/pc/clock.h"

#include <thread>

namespace platform {

RealClock::RealClock() : start_(std::chrono::steady_clock::now()) {}

TimeNs RealClock::Now() const {
  // A discount that comes between the two readings (a stop) makes the host time stale: read again.
  for (;;) {
    const int64_t discounted = discounted_ns_.load();
    const auto now = std::chrono::steady_clock::now();
    if (discounted_ns_.load() == discounted)
      return std::chrono::duration_cast<std::chrono::nanoseconds>(now - start_).count() - discounted;
  }
}

void RealClock::WaitUntil(TimeNs, TimeNs latest) {
  const auto at = start_ + std::chrono::nanoseconds(latest + discounted_ns_.load());
  if (sleeper_) {
    sleeper_(latest, at);
  } else {
    std::this_thread::sleep_until(at);
  }
}

}  // namespace platform
