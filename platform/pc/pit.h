// Programmable interval timer, channel 0 (IRQ 0). Ports 40h (count) and 43h (control).
#pragma once

#include <cstdint>

#include "platform/common/ports.h"
#include "platform/pc/clock.h"

namespace platform::pc {

constexpr int64_t kPitInputHz = 1'193'182;

class Pit {
 public:
  // Loads channel 0 with a count at `now`; the PIT counts 0 as 65536.
  void Load(uint16_t count, TimeNs now);
  void Out(uint16_t port, uint8_t value, TimeNs now);
  uint8_t In(uint16_t port, TimeNs now);

  // The next moment the output fires IRQ 0; Advance moves to the one after.
  TimeNs NextTick() const { return next_tick_; }
  void Advance();
  uint32_t divisor() const { return divisor_; }

 private:
  TimeNs TickTime(uint64_t n) const;

  uint32_t divisor_ = 65536;
  TimeNs epoch_ = 0;    // when the count was loaded
  uint64_t ticks_ = 0;  // ticks fired since then
  TimeNs next_tick_ = TickTime(1);
  // Control word state for channel 0: 3 = low byte then high byte.
  uint8_t access_ = 3;
  bool high_byte_next_ = false;
  uint8_t low_byte_ = 0;
  uint16_t latched_ = 0;
  bool latch_valid_ = false, latch_high_next_ = false;
};

}  // namespace platform::pc
