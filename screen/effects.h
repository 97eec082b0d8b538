// Palette fades and flashes, single-register fades, sideways wipes and the running text line.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace screen {

struct DacColour {
  uint8_t r = 0, g = 0, b = 0;  // 0..63
  bool operator==(const DacColour&) const = default;
};

struct EffectsState {
  std::array<DacColour, 64> SavedPalette{};  // DAC registers 0-63 as FadeOut last found them
};

extern EffectsState effects;

void ReadDacColour(uint8_t reg, uint8_t& red, uint8_t& green, uint8_t& blue);
void WriteDacColour(uint8_t reg, uint8_t red, uint8_t green, uint8_t blue);
void SetPaletteLevel(uint8_t level);
void FadeIn(uint16_t delay_ms);
void FadeOut(uint16_t delay_ms);
// Register 0 from black to white (up) or white to black (down) by `step` per retrace, held
// within 0..63; a step of 0 does nothing.
void FlashBackgroundUp(uint16_t step);
void FlashBackgroundDown(uint16_t step);
void FadeDacRegister(uint16_t reg, uint8_t r1, uint8_t g1, uint8_t b1, uint8_t r2, uint8_t g2, uint8_t b2,
                     uint8_t steps, uint8_t delay_ms, uint8_t passes);
void ShiftScreenLeft(uint8_t background, uint8_t foreground);
void ShiftScreenRight(uint8_t background, uint8_t foreground);
void WipeLeft();
void WipeRight();
void RunMarquee(uint16_t first, uint16_t last, uint8_t row, std::string_view text);

}  // namespace screen
