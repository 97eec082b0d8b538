// The text-mode character generator: one bitmap per CP437 code, generated at build time
// from the 9-dot VGA (9x16) and EGA (9x14) fonts. A row is 9 bits, bit 8 the leftmost dot.
#pragma once

#include <cstdint>

namespace frontends {

constexpr int kGlyphWidth = 9;

extern const uint16_t kGlyphs9x16[256][16];
extern const uint16_t kGlyphs9x14[256][14];

}  // namespace frontends
