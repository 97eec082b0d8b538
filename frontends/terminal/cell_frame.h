// The visible page of the model's text screen as terminal cells: one Unicode character and
// two 24-bit colours each, with the hardware cursor.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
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
  // The two colours, side by side, compared at once rather than byte by byte: frames compare
  // whole rows of cells.
  bool operator==(const Cell& o) const { return glyph == o.glyph && std::memcmp(&ink, &o.ink, 6) == 0; }
};
static_assert(offsetof(Cell, paper) == offsetof(Cell, ink) + sizeof(Rgb) && sizeof(Rgb) == 3);

struct CellFrame {
  int rows = 0;             // the mode's rows: 25, or 28 in the 80x28 mode
  std::vector<Cell> cells;  // rows x 80, row after row
  bool cursor_shown = false;
  int cursor_column = 0, cursor_row = 0;  // 0-based on the page

  const Cell& at(int column, int row) const {
    return cells[static_cast<size_t>(row) * platform::pc::kColumns + column];
  }
};

// The page the frame shows: cells from the display start (whole rows; a preset row scan of
// half a character or more counts as the next row), colours through the attribute palette and
// the DAC, blinking cells blank in the off half of the blink period.
CellFrame CaptureFrame(const platform::pc::DisplayedFrame& in);
// The same into `out`, which holds the capture of `before` (or nothing): when the two frames
// differ only in their cells, only the rows whose cells differ are converted again.
void CaptureFrame(const platform::pc::DisplayedFrame& in, CellFrame& out, const platform::pc::DisplayedFrame& before);

}  // namespace frontends::terminal
