#include "frontends/window/key_map.h"

#include <SDL_keyboard.h>

namespace frontends::window {

namespace {

using platform::Key;
using platform::Modifier;

// The SDL keys of the PC's keys that type no character of their own.
constexpr struct {
  SDL_Keycode sdl;
  Key key;
} kKeys[] = {
    {SDLK_RETURN, Key::kEnter},
    {SDLK_KP_ENTER, Key::kEnter},
    {SDLK_ESCAPE, Key::kEsc},
    {SDLK_TAB, Key::kTab},
    {SDLK_BACKSPACE, Key::kBackspace},
    {SDLK_UP, Key::kUp},
    {SDLK_DOWN, Key::kDown},
    {SDLK_LEFT, Key::kLeft},
    {SDLK_RIGHT, Key::kRight},
    {SDLK_HOME, Key::kHome},
    {SDLK_END, Key::kEnd},
    {SDLK_PAGEUP, Key::kPgUp},
    {SDLK_PAGEDOWN, Key::kPgDn},
    {SDLK_INSERT, Key::kInsert},
    {SDLK_DELETE, Key::kDelete},
    {SDLK_F1, Key::kF1},
    {SDLK_F2, Key::kF2},
    {SDLK_F3, Key::kF3},
    {SDLK_F4, Key::kF4},
    {SDLK_F5, Key::kF5},
    {SDLK_F6, Key::kF6},
    {SDLK_F7, Key::kF7},
    {SDLK_F8, Key::kF8},
    {SDLK_F9, Key::kF9},
    {SDLK_F10, Key::kF10},
    {SDLK_F11, Key::kF11},
    {SDLK_F12, Key::kF12},
};

// The keypad with Num Lock off: its digits are the cursor keys (with Num Lock on they type).
constexpr struct {
  SDL_Keycode keypad;
  Key key;
} kKeypad[] = {
    {SDLK_KP_8, Key::kUp},     {SDLK_KP_2, Key::kDown},        {SDLK_KP_4, Key::kLeft}, {SDLK_KP_6, Key::kRight},
    {SDLK_KP_7, Key::kHome},   {SDLK_KP_1, Key::kEnd},         {SDLK_KP_9, Key::kPgUp}, {SDLK_KP_3, Key::kPgDn},
    {SDLK_KP_0, Key::kInsert}, {SDLK_KP_PERIOD, Key::kDelete},
};

Modifier ModifierOf(uint16_t mod) {
  if (mod & KMOD_ALT) return Modifier::kAlt;
  if (mod & KMOD_CTRL) return Modifier::kCtrl;
  if (mod & KMOD_SHIFT) return Modifier::kShift;
  return Modifier::kNone;
}

}  // namespace

std::optional<KeyWord> KeyForSdlKey(SDL_Keycode key, uint16_t mod) {
  const Modifier modifier = ModifierOf(mod);
  if (!(mod & KMOD_NUM)) {
    for (const auto& k : kKeypad)
      if (k.keypad == key) return platform::WordOf(k.key, modifier);
  }
  for (const auto& k : kKeys)
    if (k.sdl == key) return platform::WordOf(k.key, modifier);
  // The character keys' SDL keys are their characters; alone or with Shift they come as text.
  if (key < 0 || key > 127) return std::nullopt;
  const char c = static_cast<char>(key);
  if (modifier == Modifier::kAlt) return platform::AltLetter(c);
  if (modifier == Modifier::kCtrl) return platform::CtrlKey(c);
  return std::nullopt;
}

bool KeyTypesText(uint16_t mod) { return !(mod & (KMOD_CTRL | KMOD_ALT)); }

void KeysForText(std::string_view utf8, std::vector<KeyWord>& keys) {
  for (const char c : utf8) {
    if (const auto word = platform::KeyForCharacter(c)) keys.push_back(*word);
  }
}

}  // namespace frontends::window
