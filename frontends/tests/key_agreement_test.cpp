// Every front-end gives the PC key table's word for each key and modifier it can deliver: the
// terminal from the bytes xterm sends, the window from SDL's key presses and text, the web page
// from the browser's KeyboardEvent.key.
#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "frontends/hurry_key.h"
#include "frontends/terminal/key_decoder.h"
#include "frontends/web/dom_keys.h"
#include "frontends/window/key_map.h"
#include "platform/common/keys.h"

namespace frontends {
namespace {

using platform::Key;
using platform::KeyWord;
using platform::Modifier;

constexpr Modifier kModifiers[] = {Modifier::kNone, Modifier::kShift, Modifier::kCtrl, Modifier::kAlt};

std::string Show(const std::vector<KeyWord>& words) {
  std::string out;
  for (const KeyWord& w : words) out += std::to_string(w.character) + "/" + std::to_string(w.scan_code) + " ";
  return out.empty() ? "none" : out;
}

std::vector<KeyWord> Expected(const std::optional<KeyWord>& word) {
  return word ? std::vector<KeyWord>{*word} : std::vector<KeyWord>{};
}

std::string ModifierName(Modifier m) {
  switch (m) {
    case Modifier::kShift: return "Shift+";
    case Modifier::kCtrl: return "Ctrl+";
    case Modifier::kAlt: return "Alt+";
    case Modifier::kNone: break;
  }
  return "";
}

// How each host names the PC's keys.
struct HostNames {
  Key key;
  SDL_Keycode sdl;
  const char* dom;          // KeyboardEvent.key; null: the page leaves the key to the browser
  const char* xterm_final;  // ESC [ 1 ; m X for these keys
  int xterm_number;         // ESC [ n ; m ~ for the others
};
const HostNames kHostNames[] = {
    {Key::kUp, SDLK_UP, "ArrowUp", "A", 0},
    {Key::kDown, SDLK_DOWN, "ArrowDown", "B", 0},
    {Key::kRight, SDLK_RIGHT, "ArrowRight", "C", 0},
    {Key::kLeft, SDLK_LEFT, "ArrowLeft", "D", 0},
    {Key::kHome, SDLK_HOME, "Home", "H", 0},
    {Key::kEnd, SDLK_END, "End", "F", 0},
    {Key::kF1, SDLK_F1, "F1", "P", 0},
    {Key::kF2, SDLK_F2, "F2", "Q", 0},
    {Key::kF3, SDLK_F3, "F3", "R", 0},
    {Key::kF4, SDLK_F4, "F4", "S", 0},
    {Key::kInsert, SDLK_INSERT, "Insert", nullptr, 2},
    {Key::kDelete, SDLK_DELETE, "Delete", nullptr, 3},
    {Key::kPgUp, SDLK_PAGEUP, "PageUp", nullptr, 5},
    {Key::kPgDn, SDLK_PAGEDOWN, "PageDown", nullptr, 6},
    {Key::kF5, SDLK_F5, "F5", nullptr, 15},
    {Key::kF6, SDLK_F6, "F6", nullptr, 17},
    {Key::kF7, SDLK_F7, "F7", nullptr, 18},
    {Key::kF8, SDLK_F8, "F8", nullptr, 19},
    {Key::kF9, SDLK_F9, "F9", nullptr, 20},
    {Key::kF10, SDLK_F10, "F10", nullptr, 21},
    {Key::kF11, SDLK_F11, nullptr, nullptr, 23},
    {Key::kF12, SDLK_F12, nullptr, nullptr, 24},
    {Key::kEnter, SDLK_RETURN, "Enter", nullptr, 0},
    {Key::kEsc, SDLK_ESCAPE, "Escape", nullptr, 0},
    {Key::kTab, SDLK_TAB, "Tab", nullptr, 0},
    {Key::kBackspace, SDLK_BACKSPACE, "Backspace", nullptr, 0},
};

std::vector<KeyWord> FromTerminal(const std::string& bytes) {
  terminal::KeyDecoder decoder;
  std::vector<KeyWord> keys;
  for (const char byte : bytes) decoder.Feed(static_cast<uint8_t>(byte), keys);
  decoder.Flush(keys);
  return keys;
}

// What xterm sends for a key with a modifier, where it sends something of its own for it:
// the modifier parameter is 1 + (1 Shift, 2 Alt, 4 Ctrl).
std::optional<std::string> XtermBytes(const HostNames& k, Modifier m) {
  const int parameter = m == Modifier::kShift ? 2 : m == Modifier::kAlt ? 3 : m == Modifier::kCtrl ? 5 : 1;
  const std::string with = ";" + std::to_string(parameter);
  if (k.xterm_final) {
    if (m == Modifier::kNone) return std::string(k.key >= Key::kF1 ? "\x1bO" : "\x1b[") + k.xterm_final;
    return "\x1b[1" + with + k.xterm_final;
  }
  if (k.xterm_number) return "\x1b[" + std::to_string(k.xterm_number) + (m == Modifier::kNone ? "" : with) + "~";
  if (m == Modifier::kShift && k.key == Key::kTab) return std::string("\x1b[Z");
  if (m != Modifier::kNone) return std::nullopt;  // the control keys send the same byte with any modifier
  switch (k.key) {
    case Key::kEnter: return std::string("\r");
    case Key::kEsc: return std::string("\x1b");
    case Key::kTab: return std::string("\t");
    default: return std::string("\x7f");
  }
}

uint16_t SdlMod(Modifier m) {
  switch (m) {
    case Modifier::kShift: return KMOD_LSHIFT | KMOD_NUM;
    case Modifier::kCtrl: return KMOD_LCTRL | KMOD_NUM;
    case Modifier::kAlt: return KMOD_LALT | KMOD_NUM;
    case Modifier::kNone: break;
  }
  return KMOD_NUM;
}

web::DomModifiers DomMod(Modifier m) { return {m == Modifier::kShift, m == Modifier::kCtrl, m == Modifier::kAlt}; }

std::vector<KeyWord> FromWindowKey(SDL_Keycode key, Modifier m) {
  const auto word = window::KeyForSdlKey(key, SdlMod(m));
  return Expected(word);
}

std::vector<KeyWord> FromPage(const std::string& key, Modifier m) {
  std::vector<KeyWord> words;
  web::KeysForDomKey(key, DomMod(m), words);
  return words;
}

TEST(KeyAgreement, EveryKeyOfTheTableGivesItsWordInEveryFrontEnd) {
  ASSERT_EQ(std::size(kHostNames), std::size(platform::kKeyTable)) << "a key of the table has no host names here";
  for (const HostNames& k : kHostNames) {
    for (const Modifier m : kModifiers) {
      const std::string name = ModifierName(m) + std::string(platform::RowOf(k.key).name);
      const std::string expected = Show(Expected(platform::WordOf(k.key, m)));
      if (const auto bytes = XtermBytes(k, m)) {
        EXPECT_EQ(Show(FromTerminal(*bytes)), expected) << "terminal " << name;
      }
      EXPECT_EQ(Show(FromWindowKey(k.sdl, m)), expected) << "window " << name;
      if (k.dom) {
        EXPECT_EQ(Show(FromPage(k.dom, m)), expected) << "web page " << name;
      }
    }
  }
}

// The character keys: a letter alone and with Shift types, with Ctrl gives its control
// character, with Alt its scan code; the other characters type alone.
TEST(KeyAgreement, CharacterKeysGiveTheSameWordsInEveryFrontEnd) {
  for (char letter = 'a'; letter <= 'z'; ++letter) {
    const char capital = static_cast<char>(letter - 'a' + 'A');
    const std::string name(1, letter);
    const struct {
      Modifier modifier;
      std::string terminal_bytes, text, dom;
      std::optional<KeyWord> word;
    } cases[] = {
        {Modifier::kNone, name, name, name, platform::KeyForCharacter(letter)},
        {Modifier::kShift, std::string(1, capital), std::string(1, capital), std::string(1, capital),
         platform::KeyForCharacter(capital)},
        {Modifier::kCtrl, std::string(1, static_cast<char>(letter & 0x1F)), "", name, platform::CtrlKey(letter)},
        {Modifier::kAlt, "\x1b" + name, "", name, platform::AltLetter(letter)},
    };
    for (const auto& c : cases) {
      const std::string label = ModifierName(c.modifier) + name;
      const std::string expected = Show(Expected(c.word));
      // Ctrl+H, Ctrl+I, Ctrl+M are the bytes of Backspace, Tab and Enter on a terminal.
      if (c.modifier != Modifier::kCtrl || (letter != 'h' && letter != 'i' && letter != 'm')) {
        EXPECT_EQ(Show(FromTerminal(c.terminal_bytes)), expected) << "terminal " << label;
      }
      std::vector<KeyWord> window_words = FromWindowKey(static_cast<SDL_Keycode>(letter), c.modifier);
      if (window::KeyTypesText(SdlMod(c.modifier))) window::KeysForText(c.text, window_words);
      EXPECT_EQ(Show(window_words), expected) << "window " << label;
      EXPECT_EQ(Show(FromPage(c.dom, c.modifier)), expected) << "web page " << label;
    }
  }
  for (const char c : std::string(" 0123456789-=[]\\;',./`!@#$%^&*()_+{}|:\"<>?~")) {
    const std::string text(1, c);
    const std::string expected = Show(Expected(platform::KeyForCharacter(c)));
    EXPECT_EQ(Show(FromTerminal(text)), expected) << "terminal " << text;
    std::vector<KeyWord> window_words;
    window::KeysForText(text, window_words);
    EXPECT_EQ(Show(window_words), expected) << "window " << text;
    EXPECT_EQ(Show(FromPage(text, Modifier::kNone)), expected) << "web page " << text;
  }
}

// The hurry key is Tab alone in every front-end, which each keeps for itself; Tab with a
// modifier the front-ends tell apart stays the PC's key.
TEST(KeyAgreement, TheHurryKeyIsPlainTabInEveryFrontEnd) {
  const std::string hurry = Show({kHurryKey});
  EXPECT_EQ(hurry, Show(Expected(platform::WordOf(Key::kTab, Modifier::kNone))));
  EXPECT_EQ(Show(FromTerminal("\t")), hurry) << "terminal Tab";
  EXPECT_EQ(Show(FromWindowKey(SDLK_TAB, Modifier::kNone)), hurry) << "window Tab";
  EXPECT_EQ(Show(FromPage("Tab", Modifier::kNone)), hurry) << "web page Tab";
  EXPECT_NE(Show(FromTerminal("\x1b[Z")), hurry) << "terminal Shift+Tab";
  for (const Modifier m : {Modifier::kShift, Modifier::kCtrl, Modifier::kAlt}) {
    EXPECT_NE(Show(FromWindowKey(SDLK_TAB, m)), hurry) << "window " << ModifierName(m) << "Tab";
    EXPECT_NE(Show(FromPage("Tab", m)), hurry) << "web page " << ModifierName(m) << "Tab";
  }
}

}  // namespace
}  // namespace frontends
