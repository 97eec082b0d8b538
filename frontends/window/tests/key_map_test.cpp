/*
 * Checks how SDL key presses and typed text turn into BIOS key words, a character paired with a
 * scan code. Special keys and letters held with Ctrl or Alt get their word from the key press
 * itself; plain printable keys give no word there and get it from the text event that follows.
 * KeyTypesText decides from the modifiers whether such text counts. The tables cover both routes,
 * so that a press is neither lost nor entered twice.
 */
#include "frontends/window/key_map.h"

#include <gtest/gtest.h>

#include <string>

namespace frontends::window {
namespace {

// Both numbers come out in decimal, so KeyWord{13, 0x1C} reads "13/28". An empty optional becomes
// "none", which lets one string comparison cover keys with and without a word.
std::string Show(const std::optional<KeyWord>& word) {
  if (!word) return "none";
  return std::to_string(word->character) + "/" + std::to_string(word->scan_code);
}

// One press as SDL reports it: `mod` is a set of KMOD_ bits, and an empty `word` means the press
// must give no key word.
struct KeyCase {
  const char* name;
  SDL_Keycode key;
  uint16_t mod;
  std::optional<KeyWord> word;
};

constexpr uint16_t kNum = KMOD_NUM;  // Num Lock on, as most desktops start

// Where modifiers are combined, Alt wins over Ctrl and Ctrl over Shift. F1 to F10 count up from a
// base for each modifier: 59 plain, 84 with Shift, 94 with Ctrl, 104 with Alt, so Shift+F8 is 84 +
// 7 = 91. Ctrl+letter gives the letter's place in the alphabet, P being 16, with the scan code
// unchanged.
const KeyCase kKeyCases[] = {
    {"Enter", SDLK_RETURN, 0, KeyWord{13, 0x1C}},
    {"keypad Enter", SDLK_KP_ENTER, kNum, KeyWord{13, 0x1C}},
    {"Ctrl+Enter", SDLK_RETURN, KMOD_LCTRL, KeyWord{10, 0x1C}},
    {"Esc", SDLK_ESCAPE, 0, KeyWord{27, 0x01}},
    {"Esc with Num Lock", SDLK_ESCAPE, kNum, KeyWord{27, 0x01}},
    {"Tab", SDLK_TAB, 0, KeyWord{9, 0x0F}},
    {"Shift+Tab", SDLK_TAB, KMOD_LSHIFT, KeyWord{0, 0x0F}},
    {"Backspace", SDLK_BACKSPACE, 0, KeyWord{8, 0x0E}},
    {"Up", SDLK_UP, 0, KeyWord{0, 72}},
    {"Down", SDLK_DOWN, kNum, KeyWord{0, 80}},
    {"Left", SDLK_LEFT, 0, KeyWord{0, 75}},
    {"Right", SDLK_RIGHT, 0, KeyWord{0, 77}},
    {"Shift+Down", SDLK_DOWN, KMOD_RSHIFT, KeyWord{0, 80}},
    {"Home", SDLK_HOME, 0, KeyWord{0, 71}},
    {"End", SDLK_END, 0, KeyWord{0, 79}},
    {"PgUp", SDLK_PAGEUP, 0, KeyWord{0, 73}},
    {"PgDn", SDLK_PAGEDOWN, 0, KeyWord{0, 81}},
    {"Ctrl+Left", SDLK_LEFT, KMOD_LCTRL, KeyWord{0, 115}},
    {"Ctrl+Right", SDLK_RIGHT, KMOD_RCTRL, KeyWord{0, 116}},
    {"Ctrl+Home", SDLK_HOME, KMOD_LCTRL, KeyWord{0, 119}},
    {"Ctrl+PgDn", SDLK_PAGEDOWN, KMOD_LCTRL, KeyWord{0, 118}},
    {"F1", SDLK_F1, 0, KeyWord{0, 59}},
    {"F10", SDLK_F10, kNum, KeyWord{0, 68}},
    {"Shift+F1", SDLK_F1, KMOD_LSHIFT, KeyWord{0, 84}},
    {"Shift+F8", SDLK_F8, KMOD_LSHIFT, KeyWord{0, 91}},
    {"Shift+F10", SDLK_F10, KMOD_RSHIFT, KeyWord{0, 93}},
    {"Ctrl+F1", SDLK_F1, KMOD_LCTRL, KeyWord{0, 94}},
    {"Ctrl+F10", SDLK_F10, KMOD_LCTRL, KeyWord{0, 103}},
    {"Alt+F1", SDLK_F1, KMOD_LALT, KeyWord{0, 104}},
    {"Alt+F9", SDLK_F9, KMOD_LALT, KeyWord{0, 112}},
    {"Alt+F10", SDLK_F10, KMOD_RALT, KeyWord{0, 113}},
    {"Ctrl+Alt+F1 is Alt", SDLK_F1, KMOD_LCTRL | KMOD_LALT, KeyWord{0, 104}},
    {"Ctrl+Shift+F1 is Ctrl", SDLK_F1, KMOD_LCTRL | KMOD_LSHIFT, KeyWord{0, 94}},
    {"F11", SDLK_F11, 0, KeyWord{0, 133}},
    {"Ctrl+Up", SDLK_UP, KMOD_LCTRL, KeyWord{0, 141}},
    {"Alt+Enter", SDLK_RETURN, KMOD_LALT, std::nullopt},
    {"Ctrl+A", SDLK_a, KMOD_LCTRL, KeyWord{1, 0x1E}},
    {"Ctrl+C", SDLK_c, KMOD_LCTRL, KeyWord{3, 0x2E}},
    {"Ctrl+M", SDLK_m, KMOD_RCTRL, KeyWord{13, 0x32}},
    {"Ctrl+P", SDLK_p, KMOD_LCTRL, KeyWord{16, 0x19}},
    {"Ctrl+Shift+P", SDLK_p, KMOD_LCTRL | KMOD_LSHIFT, KeyWord{16, 0x19}},
    {"Ctrl+Z", SDLK_z, KMOD_LCTRL, KeyWord{26, 0x2C}},
    {"Ctrl+[", SDLK_LEFTBRACKET, KMOD_LCTRL, KeyWord{27, 0x1A}},
    {"Alt+Q", SDLK_q, KMOD_LALT, KeyWord{0, 0x10}},
    {"Alt+X", SDLK_x, KMOD_RALT, KeyWord{0, 0x2D}},
    {"Alt+Ctrl+Q is Alt", SDLK_q, KMOD_LALT | KMOD_LCTRL, KeyWord{0, 0x10}},
    {"plain letter comes as text", SDLK_a, 0, std::nullopt},
    {"Shift+letter comes as text", SDLK_h, KMOD_LSHIFT, std::nullopt},
    {"digit comes as text", SDLK_1, 0, std::nullopt},
    {"space comes as text", SDLK_SPACE, 0, std::nullopt},
    {"keypad 8, Num Lock on, comes as text", SDLK_KP_8, kNum, std::nullopt},
    {"keypad 8, Num Lock off", SDLK_KP_8, 0, KeyWord{0, 72}},
    {"keypad 3, Num Lock off", SDLK_KP_3, 0, KeyWord{0, 81}},
    {"keypad 7, Num Lock off", SDLK_KP_7, 0, KeyWord{0, 71}},
    {"Shift alone", SDLK_LSHIFT, KMOD_LSHIFT, std::nullopt},
};

TEST(KeyMapTest, SdlKeysGiveTheBiosWords) {
  for (const KeyCase& c : kKeyCases) EXPECT_EQ(Show(KeyForSdlKey(c.key, c.mod)), Show(c.word)) << c.name;
}

// Lock keys and Shift leave a key typing text; either Ctrl or Alt stops it, even together with
// Shift.
TEST(KeyMapTest, TextFollowsOnlyKeysWithoutCtrlOrAlt) {
  const struct {
    const char* name;
    uint16_t mod;
    bool types;
  } cases[] = {
      {"no modifier", 0, true},
      {"Shift", KMOD_LSHIFT, true},
      {"Num and Caps Lock", KMOD_NUM | KMOD_CAPS, true},
      {"left Ctrl", KMOD_LCTRL, false},
      {"right Alt", KMOD_RALT, false},
      {"Shift+Alt", KMOD_LSHIFT | KMOD_LALT, false},
  };
  for (const auto& c : cases) EXPECT_EQ(KeyTypesText(c.mod), c.types) << c.name;
}

// Shifted and unshifted characters of one key share its scan code: "1" and "!" both carry 2. The
// two UTF-8 bytes \xC3\xA9 must give no words at all, while the x after them still gives its own.
TEST(KeyMapTest, TextGivesCharactersWithTheirScanCodes) {
  const struct {
    const char* name;
    std::string text;
    std::string words;
  } cases[] = {
      {"letter", "a", "97/30 "},
      {"capital", "H", "72/35 "},
      {"semicolon", ";", "59/39 "},
      {"space and brackets", " []", "32/57 91/26 93/27 "},
      {"digits and shifted digits", "1!", "49/2 33/2 "},
      {"a non-ASCII character is left out", "\xC3\xA9x", "120/45 "},
      {"a tilde", "~", "126/41 "},
  };
  // Each word is followed by a space, the last one too, so the expected strings end in a space.
  for (const auto& c : cases) {
    std::vector<KeyWord> keys;
    KeysForText(c.text, keys);
    std::string shown;
    for (const KeyWord& k : keys) shown += Show(k) + " ";
    EXPECT_EQ(shown, c.words) << c.name;
  }
}

}  // namespace
}  // namespace frontends::window
