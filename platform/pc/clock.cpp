#include "platform/pc/clock.h"

#include <algorithm>
#include <thread>

namespace platform {

RealClock::RealClock() : start_(std::chrono::steady_clock::now()) {}

RealClock::Reading RealClock::Read() const {
  // A discount that comes between the two readings (a stop) makes the host time stale: read again.
  for (;;) {
    const int64_t discounted = discounted_ns_.load();
    const auto now = std::chrono::steady_clock::now();
    if (discounted_ns_.load() == discounted)
      return {now,
              std::chrono::duration_cast<std::chrono::nanoseconds>(now - start_).count() - discounted + hurried_ns_};
  }
}

void RealClock::WaitUntil(TimeNs, TimeNs latest, int speed) {
  const Reading before = Read();
  const TimeNs span_ns = std::max<TimeNs>(latest - before.model, 0) / speed;
  const auto at = before.host + std::chrono::nanoseconds(span_ns);
  if (sleeper_) {
    sleeper_(latest, at);
  } else {
    std::this_thread::sleep_until(at);
  }
  hurried_ns_ += HurriedGain(Now() - before.model, span_ns, speed);
}

}  // namespace platform
