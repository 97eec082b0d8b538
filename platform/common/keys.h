// The PC's keys on a US keyboard and the BIOS keyboard words (character, scan code) they give:
// one table of the keys that type no character of their own, alone and with Shift, Ctrl or
// Alt, and the rules for the character keys. Every front-end maps its host's keys into it, and
// the magazine names its key codes from it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string_view>

namespace platform {

struct KeyWord {
  uint8_t character;  // 0 for an extended key
  uint8_t scan_code;
  bool operator==(const KeyWord&) const = default;
};

// The BIOS takes one modifier per key: Alt before Ctrl before Shift.
enum class Modifier : uint8_t { kNone, kShift, kCtrl, kAlt };

enum class Key : uint8_t {
  kEnter,
  kEsc,
  kTab,
  kBackspace,
  kUp,
  kDown,
  kLeft,
  kRight,
  kHome,
  kEnd,
  kPgUp,
  kPgDn,
  kInsert,
  kDelete,
  kF1,
  kF2,
  kF3,
  kF4,
  kF5,
  kF6,
  kF7,
  kF8,
  kF9,
  kF10,
  kF11,
  kF12,
};

struct KeyRow {
  Key key;
  std::string_view name;  // as a key script names it
  // The words alone, with Shift, with Ctrl and with Alt (enhanced keyboard); none where the
  // BIOS stores nothing for the pair.
  std::optional<KeyWord> plain, shift, ctrl, alt;
};

// F1..F12 by number.
constexpr Key FunctionKey(int n) { return static_cast<Key>(static_cast<int>(Key::kF1) + n - 1); }

namespace keys_detail {
constexpr std::optional<KeyWord> kNone = std::nullopt;
constexpr std::optional<KeyWord> Extended(uint8_t scan) { return KeyWord{0, scan}; }
constexpr KeyRow ExtendedRow(Key key, std::string_view name, uint8_t plain, uint8_t shift, uint8_t ctrl, uint8_t alt) {
  return {key, name, Extended(plain), Extended(shift), Extended(ctrl), Extended(alt)};
}
// F1..F10 give 59.., 84.., 94.. and 104.. (alone, Shift, Ctrl, Alt); F11 and F12, which came
// with the enhanced keyboard, 133.., 135.., 137.. and 139...
constexpr KeyRow FunctionRow(int n, std::string_view name) {
  const Key key = FunctionKey(n);
  if (n > 10) {
    const auto i = static_cast<uint8_t>(n - 11);
    return ExtendedRow(key, name, 133 + i, 135 + i, 137 + i, 139 + i);
  }
  const auto i = static_cast<uint8_t>(n - 1);
  return ExtendedRow(key, name, 59 + i, 84 + i, 94 + i, 104 + i);
}
}  // namespace keys_detail

// In the order of Key.
inline constexpr KeyRow kKeyTable[] = {
    {Key::kEnter, "Enter", KeyWord{13, 0x1C}, KeyWord{13, 0x1C}, KeyWord{10, 0x1C}, keys_detail::kNone},
    {Key::kEsc, "Esc", KeyWord{27, 0x01}, KeyWord{27, 0x01}, KeyWord{27, 0x01}, keys_detail::kNone},
    {Key::kTab, "Tab", KeyWord{9, 0x0F}, KeyWord{0, 0x0F}, keys_detail::kNone, keys_detail::kNone},
    {Key::kBackspace, "Backspace", KeyWord{8, 0x0E}, KeyWord{8, 0x0E}, KeyWord{127, 0x0E}, keys_detail::kNone},
    keys_detail::ExtendedRow(Key::kUp, "Up", 72, 72, 141, 152),
    keys_detail::ExtendedRow(Key::kDown, "Down", 80, 80, 145, 160),
    keys_detail::ExtendedRow(Key::kLeft, "Left", 75, 75, 115, 155),
    keys_detail::ExtendedRow(Key::kRight, "Right", 77, 77, 116, 157),
    keys_detail::ExtendedRow(Key::kHome, "Home", 71, 71, 119, 151),
    keys_detail::ExtendedRow(Key::kEnd, "End", 79, 79, 117, 159),
    keys_detail::ExtendedRow(Key::kPgUp, "PgUp", 73, 73, 132, 153),
    keys_detail::ExtendedRow(Key::kPgDn, "PgDn", 81, 81, 118, 161),
    keys_detail::ExtendedRow(Key::kInsert, "Insert", 82, 82, 146, 162),
    keys_detail::ExtendedRow(Key::kDelete, "Delete", 83, 83, 147, 163),
    keys_detail::FunctionRow(1, "F1"),
    keys_detail::FunctionRow(2, "F2"),
    keys_detail::FunctionRow(3, "F3"),
    keys_detail::FunctionRow(4, "F4"),
    keys_detail::FunctionRow(5, "F5"),
    keys_detail::FunctionRow(6, "F6"),
    keys_detail::FunctionRow(7, "F7"),
    keys_detail::FunctionRow(8, "F8"),
    keys_detail::FunctionRow(9, "F9"),
    keys_detail::FunctionRow(10, "F10"),
    keys_detail::FunctionRow(11, "F11"),
    keys_detail::FunctionRow(12, "F12"),
};

constexpr bool InKeyOrder() {
  for (size_t i = 0; i < std::size(kKeyTable); ++i)
    if (static_cast<size_t>(kKeyTable[i].key) != i) return false;
  return std::size(kKeyTable) == static_cast<size_t>(Key::kF12) + 1;
}
static_assert(InKeyOrder());

constexpr const KeyRow& RowOf(Key key) { return kKeyTable[static_cast<size_t>(key)]; }

constexpr std::optional<KeyWord> WordOf(Key key, Modifier modifier) {
  const KeyRow& row = RowOf(key);
  switch (modifier) {
    case Modifier::kShift: return row.shift;
    case Modifier::kCtrl: return row.ctrl;
    case Modifier::kAlt: return row.alt;
    case Modifier::kNone: break;
  }
  return row.plain;
}

// The word of the key alone (every key gives one).
constexpr KeyWord PlainWord(Key key) { return *RowOf(key).plain; }

// The code ReadKey gives for the key alone: its character, or for an extended key the second code.
constexpr uint8_t CodeOf(Key key) {
  const KeyWord word = PlainWord(key);
  return word.character != 0 ? word.character : word.scan_code;
}

namespace keys_detail {
// The character keys of the US layout row by row from their first scan code, unshifted and shifted.
struct CharacterRow {
  uint8_t first_scan;
  std::string_view plain, shifted;
};
constexpr CharacterRow kCharacterRows[] = {
    {0x02, "1234567890-=", "!@#$%^&*()_+"},
    {0x10, "qwertyuiop[]", "QWERTYUIOP{}"},
    {0x1E, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
    {0x2B, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
};
constexpr uint8_t kSpaceScan = 0x39;

constexpr std::optional<uint8_t> ScanOfCharacter(char c) {
  if (c == ' ') return kSpaceScan;
  for (const CharacterRow& row : kCharacterRows) {
    for (size_t i = 0; i < row.plain.size(); ++i)
      if (row.plain[i] == c || row.shifted[i] == c) return static_cast<uint8_t>(row.first_scan + i);
  }
  return std::nullopt;
}

constexpr bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace keys_detail

// A printable ASCII character (32..126) as typed, with the scan code of its key, or none.
constexpr std::optional<KeyWord> KeyForCharacter(char c) {
  if (c < 32 || c > 126) return std::nullopt;
  const auto scan = keys_detail::ScanOfCharacter(c);
  if (!scan) return std::nullopt;
  return KeyWord{static_cast<uint8_t>(c), *scan};
}

// Ctrl with a letter (either case) or with [ \ ]: the control character, 1..29, with the
// key's scan code; none for other keys.
constexpr std::optional<KeyWord> CtrlKey(char c) {
  const char key = keys_detail::Lower(c);
  if (!keys_detail::IsLetter(key) && key != '[' && key != '\\' && key != ']') return std::nullopt;
  return KeyWord{static_cast<uint8_t>(key & 0x1F), *keys_detail::ScanOfCharacter(key)};
}

// Alt with a letter (either case): an extended key whose second code is the letter's scan code.
constexpr std::optional<KeyWord> AltLetter(char letter) {
  if (!keys_detail::IsLetter(letter)) return std::nullopt;
  return KeyWord{0, *keys_detail::ScanOfCharacter(keys_detail::Lower(letter))};
}

// A key by name: a name of the table, Space, Ctrl+A..Ctrl+Z, Alt+A..Alt+Z (letters in either
// case), or a single printable character. None for an unknown name.
constexpr std::optional<KeyWord> KeyForName(std::string_view name) {
  for (const KeyRow& row : kKeyTable)
    if (row.name == name) return row.plain;
  // A script's arguments are trimmed, so the space bar needs a name of its own.
  if (name == "Space") return KeyForCharacter(' ');
  const bool letter_after = name.size() >= 2 && keys_detail::IsLetter(name.back());
  if (letter_after && name.size() == 6 && name.substr(0, 5) == "Ctrl+") return CtrlKey(name[5]);
  if (letter_after && name.size() == 5 && name.substr(0, 4) == "Alt+") return AltLetter(name[4]);
  if (name.size() == 1) return KeyForCharacter(name[0]);
  return std::nullopt;
}

}  // namespace platform
