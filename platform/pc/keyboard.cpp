/*
 * Keeps the keys in a ring: Push writes at tail_, Pop takes from head_, and equal indexes mean
 * empty.
 */
#include "platform/pc/keyboard.h"

namespace platform::pc {

bool Keyboard::Push(uint8_t character, uint8_t scan_code) {
  const int next = (tail_ + 1) % kSlots;
  // Filling the last slot would make a full ring look empty.
  if (next == head_) return false;
  words_[tail_] = static_cast<uint16_t>(scan_code << 8 | character);
  tail_ = next;
  return true;
}

std::optional<uint16_t> Keyboard::Peek() const {
  if (Empty()) return std::nullopt;
  return words_[head_];
}

std::optional<uint16_t> Keyboard::Pop() {
  auto word = Peek();
  if (word) head_ = (head_ + 1) % kSlots;
  return word;
}

}  // namespace platform::pc
