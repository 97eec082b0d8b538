// The browser's key presses as the BIOS keyboard words (character, scan code) of a US
// keyboard, through the PC's key table: a named key (KeyboardEvent.key) is looked up as the
// PC's key of that name, a letter with Ctrl or Alt as its key, and any other single character
// is typed text.
#pragma once

#include <string_view>
#include <vector>

#include "platform/common/keys.h"

namespace frontends::web {

struct DomModifiers {
  bool shift = false, ctrl = false, alt = false;
};

// Appends the words of one key press (KeyboardEvent.key with its modifiers) to `keys`; none
// for a key the magazine has no use for, which the browser keeps.
void KeysForDomKey(std::string_view key, DomModifiers modifiers, std::vector<platform::KeyWord>& keys);

}  // namespace frontends::web
