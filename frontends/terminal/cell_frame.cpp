/*
 * Converts a displayed text frame into cells whose colours, blinking and blanks are already
 * resolved, so that frames can be compared by what is visible. The one-argument capture starts
 * from an empty frame, while the other reuses the rows of `out` whose source bytes did not change.
 * That holds only if `out` still contains the capture of `before`: its size is checked, its
 * contents are not.
 */
#include "frontends/terminal/cell_frame.h"

#include <algorithm>
#include <array>

#include "frontends/cp437.h"
#include "frontends/vga_renderer.h"

namespace frontends::terminal {
namespace {

std::array<char32_t, 256> GlyphTable() {
  std::array<char32_t, 256> table;
  for (int code = 0; code < 256; ++code) table[code] = Cp437ToUnicode(static_cast<uint8_t>(code));
  // One glyph for the three blanks lets CaptureFrame find them with a single comparison.
  table[0] = table[32] = table[255] = U' ';
  return table;
}

// Whether the cells of two frames come out the same where their bytes are the same.
bool OnlyCellsDiffer(const platform::pc::DisplayedFrame& a, const platform::pc::DisplayedFrame& b) {
  // The cursor is left out because it is worked out anew on every capture.
  return a.cells.size() == b.cells.size() && a.colours == b.colours && a.start == b.start &&
         a.preset_row_scan == b.preset_row_scan && a.rows == b.rows && a.char_height == b.char_height &&
         a.blink_enabled == b.blink_enabled && a.attribute_blink_off == b.attribute_blink_off;
}

}  // namespace

CellFrame CaptureFrame(const platform::pc::DisplayedFrame& in) {
  CellFrame out;
  CaptureFrame(in, out, {});
  return out;
}

void CaptureFrame(const platform::pc::DisplayedFrame& in, CellFrame& out, const platform::pc::DisplayedFrame& before) {
  static const std::array<char32_t, 256> glyphs = GlyphTable();
  std::array<Rgb, 16> colours;
  for (int i = 0; i < 16; ++i) {
    const platform::pc::Rgb6& c = in.colours[i];
    colours[i] = {DacTo8Bit(c.r), DacTo8Bit(c.g), DacTo8Bit(c.b)};
  }
  const int columns = platform::pc::kColumns;
  const int char_height = in.char_height;
  // With 16 lines per character, a preset scan of 8 shifts by a row and 7 does not.
  const int row_shift = in.preset_row_scan * 2 >= char_height ? 1 : 0;
  const size_t cell_total = static_cast<size_t>(in.rows) * columns;
  // Taken before the resize below, which would make the size test pass every time.
  const bool rows_kept = out.cells.size() == cell_total && OnlyCellsDiffer(in, before);

  out.rows = in.rows;
  out.cells.resize(cell_total);
  // Read once: the byte stores below could otherwise alias them.
  const uint8_t paper_mask = in.blink_enabled ? 7 : 15;
  const uint8_t blink_mask = in.attribute_blink_off ? 0x80 : 0;
  const int count = in.cell_count();
  int at = row_shift * columns % count;  // the cells in view wrap at their end
  Cell* c = out.cells.data();
  for (int row = 0; row < in.rows; ++row) {
    const size_t bytes = static_cast<size_t>(at) * 2;
    // A row that wraps past the end of the cells is not contiguous, so it is always converted.
    if (rows_kept && at + columns <= count &&
        std::equal(in.cells.begin() + static_cast<long>(bytes),
                   in.cells.begin() + static_cast<long>(bytes) + columns * 2,
                   before.cells.begin() + static_cast<long>(bytes))) {
      at = (at + columns) % count;
      c += columns;
      continue;
    }
    for (int column = 0; column < columns; ++column, ++c, at = at + 1 == count ? 0 : at + 1) {
      const uint8_t* cell = in.cells.data() + static_cast<size_t>(at) * 2;
      const uint8_t code = cell[0];
      const uint8_t attr = cell[1];
      // With blinking on, bit 7 is not part of the colour: attribute 9Eh has paper 1 under mask 7,
      // but 9 under 15.
      c->paper = colours[(attr >> 4) & paper_mask];
      c->glyph = attr & blink_mask ? U' ' : glyphs[code];
      // Giving blanks their paper as ink keeps an invisible ink change from making two cells
      // unequal.
      c->ink = c->glyph == U' ' ? c->paper : colours[attr & 15];
    }
  }

  // After a shift by one row, offset 85 becomes column 5 of row 0, while 10 becomes -70 and hides
  // the cursor.
  const int offset = in.CursorOffset() - row_shift * columns;
  out.cursor_shown = in.cursor_enabled && offset >= 0 && offset < out.rows * columns &&
                     in.cursor_first <= in.cursor_last && in.cursor_first < char_height;
  out.cursor_column = out.cursor_shown ? offset % columns : 0;
  out.cursor_row = out.cursor_shown ? offset / columns : 0;
}

}  // namespace frontends::terminal
