/*
 * Turns SDL keys and typed text into BIOS keyboard words. KeyForSdlKey first maps keypad keys to
 * cursor keys when Num Lock is off, then tries the fixed table, the function keys, the letters and
 * last the Ctrl punctuation. Printable keys without Ctrl or Alt give nothing there, because
 * KeysForText supplies them from the text input; using both for one press must not yield the
 * character twice.
 */
#include "frontends/window/key_map.h"

#include <SDL_keyboard.h>

namespace frontends::window {

namespace {

using Word = std::optional<KeyWord>;
constexpr Word kNone = std::nullopt;
// Character 0 marks a key without a character, told apart by its scan code alone.
constexpr Word Extended(uint8_t scan) { return KeyWord{0, scan}; }

// One key of the standard BIOS table: what it gives alone (or with Shift), with Ctrl, with Alt.
struct KeyRow {
  SDL_Keycode key;
  Word plain, shift, ctrl, alt;
};

constexpr KeyRow kKeys[] = {
    {SDLK_RETURN, KeyWord{13, 0x1C}, KeyWord{13, 0x1C}, KeyWord{10, 0x1C}, kNone},
    {SDLK_KP_ENTER, KeyWord{13, 0x1C}, KeyWord{13, 0x1C}, KeyWord{10, 0x1C}, kNone},
    {SDLK_ESCAPE, KeyWord{27, 0x01}, KeyWord{27, 0x01}, KeyWord{27, 0x01}, kNone},
    {SDLK_TAB, KeyWord{9, 0x0F}, Extended(0x0F), kNone, kNone},
    {SDLK_BACKSPACE, KeyWord{8, 0x0E}, KeyWord{8, 0x0E}, KeyWord{127, 0x0E}, kNone},
    {SDLK_UP, Extended(72), Extended(72), kNone, kNone},
    {SDLK_DOWN, Extended(80), Extended(80), kNone, kNone},
    {SDLK_LEFT, Extended(75), Extended(75), Extended(115), kNone},
    {SDLK_RIGHT, Extended(77), Extended(77), Extended(116), kNone},
    {SDLK_HOME, Extended(71), Extended(71), Extended(119), kNone},
    {SDLK_END, Extended(79), Extended(79), Extended(117), kNone},
    {SDLK_PAGEUP, Extended(73), Extended(73), Extended(132), kNone},
    {SDLK_PAGEDOWN, Extended(81), Extended(81), Extended(118), kNone},
    {SDLK_INSERT, Extended(82), Extended(82), kNone, kNone},
    {SDLK_DELETE, Extended(83), Extended(83), kNone, kNone},
};

// The keypad with Num Lock off: its digits are the cursor keys (with Num Lock on they type).
constexpr struct {
  SDL_Keycode keypad, key;
} kKeypad[] = {
    {SDLK_KP_8, SDLK_UP},   {SDLK_KP_2, SDLK_DOWN}, {SDLK_KP_4, SDLK_LEFT},   {SDLK_KP_6, SDLK_RIGHT},
    {SDLK_KP_7, SDLK_HOME}, {SDLK_KP_1, SDLK_END},  {SDLK_KP_9, SDLK_PAGEUP}, {SDLK_KP_3, SDLK_PAGEDOWN},
    {SDLK_KP_0, SDLK_INSERT}, {SDLK_KP_PERIOD, SDLK_DELETE},
};

// Ctrl with the bracket keys gives the control characters next to Ctrl+Z.
constexpr struct {
  SDL_Keycode key;
  KeyWord word;
} kCtrlPunctuation[] = {
    {SDLK_LEFTBRACKET, {27, 0x1A}},
    {SDLK_BACKSLASH, {28, 0x2B}},
    {SDLK_RIGHTBRACKET, {29, 0x1B}},
};

// F1..F10 alone, with Shift, Ctrl, Alt.
constexpr uint8_t kF1Plain = 59, kF1Shift = 84, kF1Ctrl = 94, kF1Alt = 104;

// The first modifier held in this order decides, even when its entry is none: Ctrl+Alt+Enter gives
// no word instead of falling back to Ctrl+Enter.
Word Pick(const Word& plain, const Word& shift, const Word& ctrl, const Word& alt, uint16_t mod) {
  if (mod & KMOD_ALT) return alt;
  if (mod & KMOD_CTRL) return ctrl;
  if (mod & KMOD_SHIFT) return shift;
  return plain;
}

}  // namespace

std::optional<KeyWord> KeyForSdlKey(SDL_Keycode key, uint16_t mod) {
  // This must precede the table search, which knows only the cursor keys. With Num Lock on, keypad
  // 8 matches nothing below and gives no word here.
  if (!(mod & KMOD_NUM)) {
    for (const auto& k : kKeypad)
      if (k.keypad == key) key = k.key;
  }
  for (const KeyRow& row : kKeys)
    if (row.key == key) return Pick(row.plain, row.shift, row.ctrl, row.alt, mod);
  if (key >= SDLK_F1 && key <= SDLK_F10) {
    // The offset from F1 is added to the base of the chosen modifier: Ctrl+F3 has offset 2 and
    // gives scan code 96.
    const auto i = static_cast<uint8_t>(key - SDLK_F1);
    return Pick(Extended(kF1Plain + i), Extended(kF1Shift + i), Extended(kF1Ctrl + i), Extended(kF1Alt + i), mod);
  }
  // SDL names letter keys by their lower-case codes whether or not Shift is held, so this range
  // covers both cases.
  if (key >= SDLK_a && key <= SDLK_z) {
    const char letter = static_cast<char>(key);
    if (mod & KMOD_ALT) return platform::pc::AltLetter(letter);
    if (mod & KMOD_CTRL) return platform::pc::CtrlLetter(letter);
    return kNone;
  }
  // Alt comes before Ctrl here too, so Ctrl+Alt with a bracket key gives no word.
  if ((mod & KMOD_CTRL) && !(mod & KMOD_ALT)) {
    for (const auto& k : kCtrlPunctuation)
      if (k.key == key) return k.word;
  }
  return kNone;
}

bool KeyTypesText(uint16_t mod) { return !(mod & (KMOD_CTRL | KMOD_ALT)); }

void KeysForText(std::string_view utf8, std::vector<KeyWord>& keys) {
  // Going byte by byte is enough: in UTF-8 the bytes of a character beyond ASCII all have the top
  // bit set, so none can be taken for an ASCII character.
  for (const char c : utf8) {
    if (const auto word = platform::pc::KeyForCharacter(c)) keys.push_back(*word);
  }
}

}  // namespace frontends::window
