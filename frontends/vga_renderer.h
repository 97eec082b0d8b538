// Draws the model's colour text screen as the VGA shows it: 720x400 pixels, 80 columns of
// 9-dot cells over 400 scan lines, from one displayed frame (display start, preset row scan,
// the colours through the attribute palette and the DAC, blinking text and the cursor).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/pc/machine.h"
#include "platform/pc/scan_out.h"

namespace frontends {

constexpr int kScreenWidth = 720;  // 80 cells of 9 dots
constexpr int kScreenHeight = platform::pc::kScanLinesShown;

struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // 3 bytes a pixel (red, green, blue), rows top to bottom
};

// The DAC's 6-bit intensity as an 8-bit one, rounded: 0 -> 0, 63 -> 255.
constexpr uint8_t DacTo8Bit(uint8_t v) { return static_cast<uint8_t>((v * 255 + 31) / 63); }

// A rectangle of the screen: scan lines [first_line, end_line) of cells [first_column, end_column).
struct ScreenArea {
  int first_line = 0, end_line = kScreenHeight;
  int first_column = 0, end_column = platform::pc::kColumns;
  bool operator==(const ScreenArea&) const = default;
};

// The whole frame into `image`.
void RenderFrame(const platform::pc::DisplayedFrame& frame, Image& image);
// Only `area` of it, into an `image` that already holds a screen.
void RenderFrameArea(const platform::pc::DisplayedFrame& frame, Image& image, const ScreenArea& area);
// The screen of the machine at this moment: its frame count, the DAC as it is now.
Image RenderScreen(const platform::Machine& machine);

}  // namespace frontends
