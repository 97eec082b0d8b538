// Code page 437, the PC's text-mode character set, as Unicode and UTF-8.
#pragma once

#include <cstdint>
#include <string>

namespace frontends {

// The Unicode character a CP437 code shows on screen. Codes 1-31 and 127 are the
// screen glyphs (smileys, card suits, arrows, house), not control characters;
// NUL shows as a space.
char32_t Cp437ToUnicode(uint8_t code);

// Appends the UTF-8 encoding of `c` to `out`.
void AppendUtf8(std::string& out, char32_t c);

}  // namespace frontends
