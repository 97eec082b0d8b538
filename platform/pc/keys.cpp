/*
 * Turns characters and key names into pairs of character and scan code. KeyForName tries the named
 * keys, then Ctrl+ and Alt+ with a letter, then a single character; whatever fits none of these
 * gives nullopt.
 */
#include "platform/pc/keys.h"

#include <array>
#include <cctype>
#include <string>

namespace platform::pc {

namespace {
// The keys of the US layout row by row with their scan codes, unshifted and shifted.
struct KeyRow {
  uint8_t first_scan;
  std::string_view plain, shifted;
};
// Scan codes rise by one along a row, so 'e', third in the row at 0x10, is 0x12. Both strings of a
// row must be equally long, as one index serves both.
constexpr KeyRow kRows[] = {
    {0x02, "1234567890-=", "!@#$%^&*()_+"},
    {0x10, "qwertyuiop[]", "QWERTYUIOP{}"},
    {0x1E, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
    {0x2B, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
};
constexpr uint8_t kSpaceScan = 0x39;

std::optional<uint8_t> ScanOfCharacter(char c) {
  if (c == ' ') return kSpaceScan;
  for (const KeyRow& row : kRows) {
    for (size_t i = 0; i < row.plain.size(); ++i)
      if (row.plain[i] == c || row.shifted[i] == c) return static_cast<uint8_t>(row.first_scan + i);
  }
  return std::nullopt;
}

struct NamedKey {
  std::string_view name;
  KeyWord word;
};
// Keys that produce no character carry 0 there, and only the scan code tells them apart.
constexpr NamedKey kNamed[] = {
    {"Enter", {13, 0x1C}}, {"Esc", {27, 0x01}},  {"Up", {0, 72}},        {"Down", {0, 80}},
    {"Left", {0, 75}},     {"Right", {0, 77}},   {"Home", {0, 71}},      {"End", {0, 79}},
    {"PgUp", {0, 73}},     {"PgDn", {0, 81}},    {"Tab", {9, 0x0F}},     {"Backspace", {8, 0x0E}},
    {"F1", {0, 59}},       {"F2", {0, 60}},      {"F3", {0, 61}},        {"F4", {0, 62}},
    {"F5", {0, 63}},       {"F6", {0, 64}},      {"F7", {0, 65}},        {"F8", {0, 66}},
    {"F9", {0, 67}},       {"F10", {0, 68}},
};

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }
}  // namespace

std::optional<KeyWord> KeyForCharacter(char c) {
  if (c < 32 || c > 126) return std::nullopt;
  const auto scan = ScanOfCharacter(c);
  if (!scan) return std::nullopt;
  return KeyWord{static_cast<uint8_t>(c), *scan};
}

std::optional<KeyWord> CtrlLetter(char letter) {
  if (!IsLetter(letter)) return std::nullopt;
  const char l = Lower(letter);
  // Ctrl+C gives character 3 with scan code 0x2E. The lookup needs no check, because the rows hold
  // the whole alphabet.
  return KeyWord{static_cast<uint8_t>(l - 'a' + 1), *ScanOfCharacter(l)};
}

std::optional<KeyWord> AltLetter(char letter) {
  if (!IsLetter(letter)) return std::nullopt;
  // The character is 0, so Alt+A differs from a plain 'a' although both have scan code 0x1E.
  return KeyWord{0, *ScanOfCharacter(Lower(letter))};
}

std::optional<KeyWord> KeyForName(std::string_view name) {
  // Names match with exact case: "enter" is not found.
  for (const NamedKey& k : kNamed)
    if (k.name == name) return k.word;
  // The exact length guarantees that there is one letter after the prefix to index.
  if (name.size() == 6 && name.substr(0, 5) == "Ctrl+") return CtrlLetter(name[5]);
  if (name.size() == 5 && name.substr(0, 4) == "Alt+") return AltLetter(name[4]);
  if (name.size() == 1) return KeyForCharacter(name[0]);
  return std::nullopt;
}

}  // namespace platform::pc
