// The bytes that bring a terminal from the picture it shows to a new frame: only the cells
// that changed, the cursor placed absolutely at the start of every run, colours as SGR
// sequences of the terminal's depth. Text from screen memory goes out only as the UTF-8 of
// its code page 437 glyphs, so no control sequence can come from it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "frontends/terminal/cell_frame.h"
#include "frontends/terminal/colour_depth.h"

namespace frontends::terminal {

// A colour as the terminal is told it: 0xRRGGBB in truecolour, else a palette index.
// `paper`: for a background, which some depths have fewer of.
using TerminalColour = uint32_t;
TerminalColour ToTerminalColour(const Rgb& rgb, ColourDepth depth, bool paper = false);

// What the terminal shows now, as far as the bytes sent so far tell.
struct TerminalPicture {
  ColourDepth depth = ColourDepth::kTrueColour;
  int origin_column = 0, origin_row = 0;  // 0-based terminal position of the page's top left
  int rows = 0;                           // 0: unknown, the next frame is drawn whole
  struct Shown {
    char32_t glyph;
    TerminalColour ink, paper;
  };
  std::vector<Shown> cells;
  std::optional<TerminalColour> pen_ink, pen_paper;  // the current SGR colours, if known
  bool cursor_visible = false;
  int cursor_column = -1, cursor_row = -1;  // where the cursor is on the terminal, -1: unknown
  // The frame encoded last, and its cells in the terminal's colours: the rows that the next
  // frame has in common with it are not converted again.
  std::vector<Cell> frame_cells;
  std::vector<Shown> frame_shown;
};

// Appends to `out` the bytes that turn `shown` into `next`, and updates `shown`. Nothing when
// nothing changed. When `shown` is unknown (rows 0) or of another height, the screen is
// cleared and drawn whole.
void EncodeFrame(TerminalPicture& shown, const CellFrame& next, std::string& out);

}  // namespace frontends::terminal
