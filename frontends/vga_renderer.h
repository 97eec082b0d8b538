// Draws the model's colour text screen as the VGA shows it: 720x400 pixels, 80 columns of
// 9-dot cells over 400 scan lines, from the display start address and preset row scan,
// through the attribute palette and the DAC, with blinking text and the hardware cursor.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/pc/machine.h"
#include "platform/pc/vga.h"

namespace frontends {

constexpr int kScreenWidth = 720;   // 80 cells of 9 dots
constexpr int kScreenHeight = 400;  // scan lines

struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // 3 bytes a pixel (red, green, blue), rows top to bottom
};

// The DAC's 6-bit intensity as an 8-bit one, rounded: 0 -> 0, 63 -> 255.
constexpr uint8_t DacTo8Bit(uint8_t v) { return static_cast<uint8_t>((v * 255 + 31) / 63); }

// The screen at the machine's current frame.
Image RenderScreen(const platform::Machine& machine);
// The screen of `vga` at retrace count `frame` (the blink and cursor phases) in its current
// colours, into `image`.
void RenderScreen(const platform::pc::Vga& vga, uint64_t frame, Image& image);
// A rectangle of the screen: scan lines [first_line, end_line) of cells [first_column, end_column).
struct ScreenArea {
  int first_line = 0, end_line = kScreenHeight;
  int first_column = 0, end_column = platform::pc::kColumns;
  bool operator==(const ScreenArea&) const = default;
};

// Only `area` of it in the text colours `colours`, into an `image` that already holds a screen.
void RenderScreenArea(const platform::pc::Vga& vga, uint64_t frame, const platform::pc::TextColours& colours,
                      Image& image, const ScreenArea& area);

}  // namespace frontends
