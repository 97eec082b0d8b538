// The BIOS keyboard type-ahead buffer: 16 words of (scan code << 8 | character), one kept
// free, so 15 keys fit.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace platform::pc {

class Keyboard {
 public:
  static constexpr int kSlots = 16;
  // Stores a key; false (and the key is lost) when the buffer is full, as the BIOS beeps.
  bool Push(uint8_t character, uint8_t scan_code);
  std::optional<uint16_t> Peek() const;
  std::optional<uint16_t> Pop();
  void Clear() { head_ = tail_; }
  bool Empty() const { return head_ == tail_; }

 private:
  std::array<uint16_t, kSlots> words_{};
  int head_ = 0, tail_ = 0;
};

}  // namespace platform::pc
