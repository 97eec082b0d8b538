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
  // The host time slept, as far as the wait planned it, passed `speed` times for the model.
  // A wait cut short by a key gains only what passed; one that woke late does not gain by it.
  if (speed > 1) hurried_ns_ += std::clamp(Now() - before.model, TimeNs{0}, span_ns) * (speed - 1);
}

}  // namespace platform
