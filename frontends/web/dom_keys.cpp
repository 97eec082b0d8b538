#include "frontends/web/dom_keys.h"

#include <SDL_keycode.h>

#include "frontends/window/key_map.h"

namespace frontends::web {

namespace {

// The named keys of KeyboardEvent.key that the BIOS table knows. The keypad arrives under
// these names too with Num Lock off, and as digits with it on.
constexpr struct {
  std::string_view name;
  SDL_Keycode key;
} kNamedKeys[] = {
    {"Enter", SDLK_RETURN},  {"Escape", SDLK_ESCAPE},       {"Tab", SDLK_TAB},     {"Backspace", SDLK_BACKSPACE},
    {"ArrowUp", SDLK_UP},    {"ArrowDown", SDLK_DOWN},      {"ArrowLeft", SDLK_LEFT}, {"ArrowRight", SDLK_RIGHT},
    {"Home", SDLK_HOME},     {"End", SDLK_END},             {"PageUp", SDLK_PAGEUP}, {"PageDown", SDLK_PAGEDOWN},
    {"Insert", SDLK_INSERT}, {"Delete", SDLK_DELETE},       {"F1", SDLK_F1},       {"F2", SDLK_F2},
    {"F3", SDLK_F3},         {"F4", SDLK_F4},               {"F5", SDLK_F5},       {"F6", SDLK_F6},
    {"F7", SDLK_F7},         {"F8", SDLK_F8},               {"F9", SDLK_F9},       {"F10", SDLK_F10},
};

uint16_t SdlModifiers(DomModifiers m) {
  return static_cast<uint16_t>((m.shift ? KMOD_LSHIFT : 0) | (m.ctrl ? KMOD_LCTRL : 0) | (m.alt ? KMOD_LALT : 0) |
                               KMOD_NUM);
}

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

void KeysForDomKey(std::string_view key, DomModifiers modifiers, std::vector<platform::pc::KeyWord>& keys) {
  const uint16_t mod = SdlModifiers(modifiers);
  for (const auto& named : kNamedKeys) {
    if (named.name != key) continue;
    if (const auto word = window::KeyForSdlKey(named.key, mod)) keys.push_back(*word);
    return;
  }
  if (key.size() != 1) return;  // other named keys, and characters beyond ASCII
  const char c = key[0];
  // AltGr arrives as Ctrl and Alt together, with the character it makes.
  const bool alt_gr = modifiers.ctrl && modifiers.alt && !IsLetter(c);
  if (!alt_gr && (modifiers.ctrl || modifiers.alt)) {
    const char lower = IsLetter(c) ? static_cast<char>(c | 0x20) : c;
    if (const auto word = window::KeyForSdlKey(static_cast<SDL_Keycode>(lower), mod)) keys.push_back(*word);
    return;
  }
  window::KeysForText(key, keys);
}

}  // namespace frontends::web
