// The visible page of the model's text screen as terminal cells: one Unicode character and
// two 24-bit colours each, with the hardware cursor.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/pc/scan_out.h"

namespace frontends::terminal {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

struct Cell {
  char32_t glyph = U' ';  // a blank (NUL, space, 255) is always U' '; its ink does not show
  Rgb ink, paper;
  // The colours compared as two words rather than six bytes: frames compare whole rows.
  bool operator==(const Cell& o) const {
    const auto word = [](const Rgb& a, const Rgb& b) {
      return uint64_t{a.r} | uint64_t{a.g} << 8 | uint64_t{a.b} << 16 | uint64_t{b.r} << 24 | uint64_t{b.g} << 32 |
             uint64_t{b.b} << 40;
    };
    return glyph == o.glyph && word(ink, paper) == word(o.ink, o.paper);
  }
};

struct CellFrame {
  int rows = 0;  // the mode's rows: 25, or 28 in the 80x28 mode
  std::vector<Cell> cells;  // rows x 80, row after row
  bool cursor_shown = false;
  int cursor_column = 0, cursor_row = 0;  // 0-based on the page

  const Cell& at(int column, int row) const { return cells[static_cast<size_t>(row) * platform::pc::kColumns + column]; }
};

// The page the frame shows: cells from the display start (whole rows; a preset row scan of
// half a character or more counts as the next row), colours through the attribute palette and
// the DAC, blinking cells blank in the off half of the blink period.
CellFrame CaptureFrame(const platform::pc::DisplayedFrame& frame);
// The same into `out`, whose buffer is reused.
void CaptureFrame(const platform::pc::DisplayedFrame& frame, CellFrame& out);

}  // namespace frontends::terminal
