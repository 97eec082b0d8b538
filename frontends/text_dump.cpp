#include "frontends/text_dump.h"

#include "frontends/cp437.h"

namespace frontends {
namespace {

constexpr int kCellsInMemory = static_cast<int>(platform::pc::kTextMemoryBytes / 2);

// Calls fn(cell index, column) for every cell of the visible page, and ends each row.
template <typename CellFn, typename RowEndFn>
void ForEachVisibleCell(const platform::pc::Vga& vga, CellFn cell_fn, RowEndFn row_end_fn) {
  for (int row = 0; row < vga.rows; ++row) {
    for (int column = 0; column < platform::pc::kColumns; ++column)
      cell_fn((vga.StartAddress() + row * platform::pc::kColumns + column) % kCellsInMemory, column);
    row_end_fn();
  }
}

}  // namespace

std::string VisiblePageText(const platform::Machine& machine) {
  const platform::pc::Vga& vga = machine.vga;
  std::string text;
  ForEachVisibleCell(
      vga, [&](int cell, int) { AppendUtf8(text, Cp437ToUnicode(vga.memory[cell * 2])); },
      [&] { text += '\n'; });
  return text;
}

std::string VisiblePageAttributes(const platform::Machine& machine) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const platform::pc::Vga& vga = machine.vga;
  std::string text;
  ForEachVisibleCell(
      vga,
      [&](int cell, int column) {
        const uint8_t attr = vga.memory[cell * 2 + 1];
        if (column > 0) text += ' ';
        text += kHex[attr >> 4];
        text += kHex[attr & 15];
      },
      [&] { text += '\n'; });
  return text;
}

}  // namespace frontends
