/*
 * Models channel 0 as a load time and a divisor, from which tick moments are computed, with no
 * counter running in between. A count written through Out restarts the channel at that moment, In
 * derives the remaining count from the time left to the next tick, and Advance steps on after a
 * tick is taken.
 */
#include "platform/pc/pit.h"

namespace platform::pc {

TimeNs Pit::TickTime(uint64_t n) const {
  // Counted from the load and not from the previous tick, so rounding does not add up. Divisor
  // 65536 puts tick 1 about 54.9 ms after the load.
  return epoch_ + static_cast<TimeNs>(static_cast<__int128>(n) * divisor_ * kNsPerSecond / kPitInputHz);
}

void Pit::Load(uint16_t count, TimeNs now) {
  divisor_ = count == 0 ? 65536 : count;
  epoch_ = now;
  ticks_ = 0;
  next_tick_ = TickTime(1);
}

void Pit::Advance() { next_tick_ = TickTime(++ticks_ + 1); }

void Pit::Out(uint16_t port, uint8_t value, TimeNs now) {
  if (port == kPitControlPort) {
    if ((value >> 6) != 0) return;  // only channel 0 is modelled
    const uint8_t access = (value >> 4) & 3;
    if (access == 0) {  // counter latch
      const TimeNs left = next_tick_ - now;
      latched_ = static_cast<uint16_t>(left * kPitInputHz / kNsPerSecond);
      latch_valid_ = true;
      latch_high_next_ = false;
      return;
    }
    access_ = access;
    high_byte_next_ = false;
    return;
  }
  if (port != kPitChannel0Port) return;
  if (access_ == 1) return Load(value, now);
  if (access_ == 2) return Load(static_cast<uint16_t>(value << 8), now);
  if (!high_byte_next_) {
    low_byte_ = value;
    high_byte_next_ = true;
  } else {
    high_byte_next_ = false;
    // Low byte A9h, then 04h, gives 04A9h = 1193, about 1000 ticks a second.
    Load(static_cast<uint16_t>(value << 8 | low_byte_), now);
  }
}

uint8_t Pit::In(uint16_t port, TimeNs now) {
  if (port != kPitChannel0Port) return 0xFF;
  if (!latch_valid_) {
    const TimeNs left = next_tick_ - now;
    latched_ = static_cast<uint16_t>(left * kPitInputHz / kNsPerSecond);
  }
  const uint8_t v = latch_high_next_ ? static_cast<uint8_t>(latched_ >> 8) : static_cast<uint8_t>(latched_);
  if (latch_high_next_) latch_valid_ = false;
  latch_high_next_ = !latch_high_next_;
  return v;
}

}  // namespace platform::pc
