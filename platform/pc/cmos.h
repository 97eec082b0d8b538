// The CMOS real-time clock behind ports 70h (register select) and 71h (data), in BCD and
// 24-hour form. It runs from a set moment at the speed of the model's clock.
#pragma once

#include <cstdint>
#include <ctime>

#include "platform/common/ports.h"
#include "platform/pc/clock.h"

namespace platform::pc {

struct CalendarTime {
  int year = 1994, month = 6, day = 1;  // 1-based month and day
  int hour = 12, minute = 0, second = 0;
};

class Cmos {
 public:
  // The clock shows `at` when the model's clock reads `now`.
  void Set(const CalendarTime& at, TimeNs now);
  CalendarTime Read(TimeNs now) const;
  void Out(uint16_t port, uint8_t value);
  uint8_t In(uint16_t port, TimeNs now) const;

 private:
  int64_t base_seconds_ = 0;  // seconds since 1970 shown at base_ns_
  TimeNs base_ns_ = 0;
  uint8_t index_ = 0;
  bool set_ = false;
};

uint8_t ToBcd(int value);
int FromBcd(uint8_t value);

}  // namespace platform::pc
