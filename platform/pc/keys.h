// The BIOS keyboard words (character, scan code) of the keys a reader can press on a US
// keyboard: what a front-end stores in the type-ahead buffer.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform::pc {

struct KeyWord {
  uint8_t character;  // 0 for an extended key
  uint8_t scan_code;
  bool operator==(const KeyWord&) const = default;
};

// A printable ASCII character (32..126) as typed, or none.
std::optional<KeyWord> KeyForCharacter(char c);
// A key by name: Enter, Esc, Up, Down, Left, Right, Home, End, PgUp, PgDn, Tab, Backspace,
// F1..F10, Ctrl+A..Ctrl+Z, Alt+A..Alt+Z (letters in either case), or a single printable
// character. None for an unknown name.
std::optional<KeyWord> KeyForName(std::string_view name);
// Ctrl or Alt with a letter a..z / A..Z.
std::optional<KeyWord> CtrlLetter(char letter);
std::optional<KeyWord> AltLetter(char letter);

}  // namespace platform::pc
