/*
 * Turns the displayed page into text, one line per screen row, either as UTF-8 characters or as
 * hex attributes. The machine overloads first take a snapshot of the current frame through Now,
 * then use the overloads for a frame. Both dumps share one walk over the cells and differ only in
 * what they append for each.
 */
#include "frontends/text_dump.h"

#include "frontends/cp437.h"

namespace frontends {
namespace {

platform::pc::DisplayedFrame Now(const platform::Machine& machine) {
  return platform::pc::ScanOut(machine.vga, machine.frame(), platform::pc::FrameColours::kCurrent);
}

// Calls fn(cell, column) for every cell of the mode's rows, and ends each row.
template <typename CellFn, typename RowEndFn>
void ForEachVisibleCell(const platform::pc::DisplayedFrame& frame, CellFn cell_fn, RowEndFn row_end_fn) {
  // The mode's row count sets the page, so a partly visible extra row below it is left out. The
  // modulo keeps the index within the frame's cells.
  for (int row = 0; row < frame.rows; ++row) {
    for (int column = 0; column < platform::pc::kColumns; ++column)
      cell_fn(frame.cell((row * platform::pc::kColumns + column) % frame.cell_count()), column);
    row_end_fn();
  }
}

}  // namespace

std::string VisiblePageText(const platform::pc::DisplayedFrame& frame) {
  std::string text;
  // Byte 0 of a cell is its character code, byte 1 its attribute.
  ForEachVisibleCell(
      frame, [&](const uint8_t* cell, int) { AppendUtf8(text, Cp437ToUnicode(cell[0])); }, [&] { text += '\n'; });
  return text;
}

std::string VisiblePageAttributes(const platform::pc::DisplayedFrame& frame) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text;
  ForEachVisibleCell(
      frame,
      [&](const uint8_t* cell, int column) {
        // The space goes before each cell but the first, so no row ends in one: 1Fh and 07h give
        // "1F 07".
        if (column > 0) text += ' ';
        text += kHex[cell[1] >> 4];
        text += kHex[cell[1] & 15];
      },
      [&] { text += '\n'; });
  return text;
}

std::string VisiblePageText(const platform::Machine& machine) { return VisiblePageText(Now(machine)); }
std::string VisiblePageAttributes(const platform::Machine& machine) { return VisiblePageAttributes(Now(machine)); }

}  // namespace frontends
