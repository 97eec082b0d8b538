// The visible page of the model's text screen as terminal cells: one Unicode character and
// two 24-bit colours each, with the hardware cursor.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/pc/vga.h"

namespace frontends::terminal {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

struct Cell {
  char32_t glyph = U' ';  // a blank (NUL, space, 255) is always U' '; its ink does not show
  Rgb ink, paper;
  bool operator==(const Cell&) const = default;
};

struct CellFrame {
  int rows = 0;  // the mode's rows: 25, or 28 in the 80x28 mode
  std::vector<Cell> cells;  // rows x 80, row after row
  bool cursor_shown = false;
  int cursor_column = 0, cursor_row = 0;  // 0-based on the page

  const Cell& at(int column, int row) const { return cells[static_cast<size_t>(row) * platform::pc::kColumns + column]; }
};

// Everything CaptureFrame reads, for a cheap test whether a frame can differ from the last
// one: the visible cells' bytes, the 16 text colours, geometry, cursor and blink phase.
struct FrameInputs {
  std::vector<uint8_t> page;
  platform::pc::TextColours colours{};  // of the frame (Vga::frame_colours)
  uint16_t start = 0, cursor = 0;
  uint8_t preset_row_scan = 0, cursor_start = 0, cursor_end = 0;
  int rows = 0, char_height = 0;
  bool blink_enabled = false, blink_on = false;
  bool operator==(const FrameInputs&) const = default;
};
void ReadFrameInputs(const platform::pc::Vga& vga, uint64_t frame, FrameInputs& inputs);

// The page the card shows at retrace count `frame`: cells from the display start (whole rows;
// a preset row scan of half a character or more counts as the next row), colours through the
// attribute palette and the DAC, blinking cells blank in the off half of the blink period.
CellFrame CaptureFrame(const platform::pc::Vga& vga, uint64_t frame);
CellFrame CaptureFrame(const FrameInputs& inputs);

}  // namespace frontends::terminal
