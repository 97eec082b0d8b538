// The model's one clock: virtual for tests and recordings, real for a person at the keyboard.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>

#include "platform/common/model_time.h"

namespace platform {

// What a wait hurried `speed` times adds to the model's time beyond the host's: the host time
// that passed in it, as far as the wait planned it (`planned`), passed `speed` times for the
// model. A wait cut short by a key gains only what passed; one that woke late gains no more.
constexpr TimeNs HurriedGain(TimeNs passed, TimeNs planned, int speed) {
  return std::clamp(passed, TimeNs{0}, planned) * (speed - 1);
}

class Clock {
 public:
  virtual ~Clock() = default;
  // The present moment of the model.
  virtual TimeNs Now() const = 0;
  // Bus time spent by a hardware access. The virtual clock moves on by it; real time
  // passes by itself, so the real clock ignores it.
  virtual void Spend(TimeNs ns) = 0;
  // Nothing happens in the model before `deadline`. The virtual clock jumps there; the real
  // clock sleeps, and may return early when the host has fed input into the model.
  void WaitUntil(TimeNs deadline) { WaitUntil(deadline, deadline, 1); }
  // The same, where the events from `deadline` to `latest` may be served together at
  // `latest`, since nothing the user sees or hears depends on the exact moment: the real
  // clock sleeps until `latest`, one host wake-up for them all. The virtual clock keeps every
  // event at its moment and jumps to `deadline`.
  void WaitUntil(TimeNs deadline, TimeNs latest) { WaitUntil(deadline, latest, 1); }
  // The same, where the model's time passes `speed` times faster than the host's while the
  // clock sleeps (the reader hurries the waits); afterwards it runs with the host's again.
  // A clock that never sleeps ignores it.
  virtual void WaitUntil(TimeNs deadline, TimeNs latest, int speed) = 0;
  virtual bool IsVirtual() const = 0;
};

class VirtualClock final : public Clock {
 public:
  TimeNs Now() const override { return now_; }
  void Spend(TimeNs ns) override { now_ += ns; }
  using Clock::WaitUntil;
  void WaitUntil(TimeNs deadline, TimeNs, int) override {
    if (deadline > now_) now_ = deadline;
  }
  bool IsVirtual() const override { return true; }

 private:
  TimeNs now_ = 0;
};

class RealClock final : public Clock {
 public:
  // How the host sleeps until a deadline; a front-end replaces it with a wait that also
  // reads its input (and returns as soon as it has fed a key into the model).
  using Sleeper = std::function<void(TimeNs deadline_from_start, std::chrono::steady_clock::time_point at)>;

  RealClock();
  TimeNs Now() const override { return Read().model; }
  void Spend(TimeNs) override {}
  using Clock::WaitUntil;
  void WaitUntil(TimeNs deadline, TimeNs latest, int speed) override;
  bool IsVirtual() const override { return false; }
  void SetSleeper(Sleeper sleeper) { sleeper_ = std::move(sleeper); }
  // A span of host time that did not pass for the model (the process was stopped): the
  // model's time goes on from where it was, with no jump. Safe in a signal handler.
  void Discount(std::chrono::nanoseconds span) { discounted_ns_.fetch_add(span.count()); }

 private:
  // The host's time and the model's at that moment.
  struct Reading {
    std::chrono::steady_clock::time_point host;
    TimeNs model;
  };
  Reading Read() const;

  std::chrono::steady_clock::time_point start_;
  std::atomic<int64_t> discounted_ns_{0};
  // What the hurried waits added to the model's time beyond the host's; the main flow's alone.
  TimeNs hurried_ns_ = 0;
  Sleeper sleeper_;
};
static_assert(std::atomic<int64_t>::is_always_lock_free, "the real clock is discounted from signal handlers");

}  // namespace platform
