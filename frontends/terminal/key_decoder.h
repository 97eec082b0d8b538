// Turns the bytes a terminal sends for key presses (xterm, VT220, rxvt, the Linux console,
// tmux) into the BIOS keyboard words (character, scan code) the magazine reads.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/common/keys.h"

namespace frontends::terminal {

using platform::KeyWord;

// Ctrl+C as the BIOS stores it; the front-end ends the program on it instead.
constexpr KeyWord kCtrlC = *platform::CtrlKey('c');
// Ctrl+Z as the BIOS stores it; the front-end stops the process on it instead (the
// magazine has no use for the key).
constexpr KeyWord kCtrlZ = *platform::CtrlKey('z');
// Ctrl+L, which redraws the terminal, and F12, which takes a screenshot.
constexpr KeyWord kCtrlL = *platform::CtrlKey('l');
constexpr KeyWord kF12 = platform::PlainWord(platform::Key::kF12);

// A byte-at-a-time state machine: it can stop between any two bytes of a sequence and go on
// with the next read. A lone ESC stays pending until the next byte or until the caller, after
// a short quiet time, calls Flush.
class KeyDecoder {
 public:
  // Appends the keys completed by `byte` to `keys`.
  void Feed(uint8_t byte, std::vector<KeyWord>& keys);
  // No byte came for a while: a pending ESC is the Esc key itself (ESC O is Alt+O, ESC [ is
  // Esc and '['); a sequence cut off in the middle is dropped.
  void Flush(std::vector<KeyWord>& keys);
  // A sequence has begun and is not complete.
  bool Pending() const { return state_ != State::kGround; }

 private:
  enum class State { kGround, kEscape, kCsi, kSs3, kLinuxFunction };

  void FeedGround(uint8_t byte, std::vector<KeyWord>& keys);
  void FeedEscape(uint8_t byte, std::vector<KeyWord>& keys);
  void FeedCsi(uint8_t byte, std::vector<KeyWord>& keys);
  // A digit or ';' of the sequence's parameters: false for any other byte.
  bool FeedCsiParameter(uint8_t byte);
  // The final byte of a sequence without a private marker: the key it ends, if any.
  void FinishCsi(uint8_t byte, std::vector<KeyWord>& keys);
  void StartCsi();

  static constexpr int kMaxParameters = 4;
  static constexpr int kParameterCap = 9999;

  State state_ = State::kGround;
  int parameters_[kMaxParameters] = {};
  int parameter_count_ = 0;      // parameters begun so far
  bool private_marker_ = false;  // '<', '=', '>' or '?' first: not a key report
  bool bytes_in_csi_ = false;    // anything after ESC [
};

}  // namespace frontends::terminal
