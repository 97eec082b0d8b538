// The window's keys as the BIOS keyboard words (character, scan code) of a US keyboard: the
// keys that type nothing come from key presses, the printable characters from text input.
#pragma once

#include <SDL_keycode.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/common/keys.h"

namespace frontends::window {

using platform::KeyWord;

// Ctrl+C as the BIOS stores it; the front-end ends the program on it instead.
constexpr KeyWord kCtrlC = *platform::CtrlKey('c');

// The word of a key pressed with the modifiers `mod` (SDL_Keymod bits), as the PC's key table
// gives it, or none: for the pairs the BIOS ignores, and for printable keys, which arrive as
// text. The BIOS takes Alt before Ctrl before Shift.
std::optional<KeyWord> KeyForSdlKey(SDL_Keycode key, uint16_t mod);

// Whether the text input that follows a key pressed with `mod` is typed text. With Ctrl or
// Alt held the key press alone counts (Alt+A is 0/1Eh, never "a").
bool KeyTypesText(uint16_t mod);

// The words of UTF-8 text input: printable ASCII characters with their scan codes; other
// characters have no key on a US keyboard and are left out.
void KeysForText(std::string_view utf8, std::vector<KeyWord>& keys);

}  // namespace frontends::window
