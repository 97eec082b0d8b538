#include "frontends/web/dom_keys.h"

namespace frontends::web {

namespace {

using platform::Key;
using platform::Modifier;

// The named keys of KeyboardEvent.key that the PC has. The keypad arrives under these names
// too with Num Lock off, and as digits with it on. F11 and F12 stay with the browser (full
// screen, its tools).
constexpr struct {
  std::string_view name;
  Key key;
} kNamedKeys[] = {
    {"Enter", Key::kEnter},   {"Escape", Key::kEsc},     {"Tab", Key::kTab},        {"Backspace", Key::kBackspace},
    {"ArrowUp", Key::kUp},    {"ArrowDown", Key::kDown}, {"ArrowLeft", Key::kLeft}, {"ArrowRight", Key::kRight},
    {"Home", Key::kHome},     {"End", Key::kEnd},        {"PageUp", Key::kPgUp},    {"PageDown", Key::kPgDn},
    {"Insert", Key::kInsert}, {"Delete", Key::kDelete},  {"F1", Key::kF1},          {"F2", Key::kF2},
    {"F3", Key::kF3},         {"F4", Key::kF4},          {"F5", Key::kF5},          {"F6", Key::kF6},
    {"F7", Key::kF7},         {"F8", Key::kF8},          {"F9", Key::kF9},          {"F10", Key::kF10},
};

Modifier ModifierOf(DomModifiers m) {
  if (m.alt) return Modifier::kAlt;
  if (m.ctrl) return Modifier::kCtrl;
  if (m.shift) return Modifier::kShift;
  return Modifier::kNone;
}

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

void KeysForDomKey(std::string_view key, DomModifiers modifiers, std::vector<platform::KeyWord>& keys) {
  const Modifier modifier = ModifierOf(modifiers);
  for (const auto& named : kNamedKeys) {
    if (named.name != key) continue;
    if (const auto word = platform::WordOf(named.key, modifier)) keys.push_back(*word);
    return;
  }
  if (key.size() != 1) return;  // other named keys, and characters beyond ASCII
  const char c = key[0];
  // AltGr arrives as Ctrl and Alt together, with the character it makes.
  const bool alt_gr = modifiers.ctrl && modifiers.alt && !IsLetter(c);
  if (alt_gr || (!modifiers.ctrl && !modifiers.alt)) {
    if (const auto word = platform::KeyForCharacter(c)) keys.push_back(*word);
    return;
  }
  const auto word = modifier == Modifier::kAlt ? platform::AltLetter(c) : platform::CtrlKey(c);
  if (word) keys.push_back(*word);
}

}  // namespace frontends::web
