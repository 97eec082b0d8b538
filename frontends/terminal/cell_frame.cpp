#include "frontends/terminal/cell_frame.h"

#include <algorithm>
#include <array>

#include "frontends/cp437.h"
#include "frontends/vga_renderer.h"

namespace frontends::terminal {
namespace {

constexpr int kCellsInMemory = static_cast<int>(platform::pc::kTextMemoryBytes / 2);

// The attribute blink runs at the frame rate / 32, half on (as the window renderer draws it).
constexpr bool AttributeBlinkOn(uint64_t frame) { return (frame / 16) % 2 == 0; }

std::array<Rgb, 16> TextColours(const platform::pc::Vga& vga) {
  std::array<Rgb, 16> colours;
  for (int i = 0; i < 16; ++i) {
    const platform::pc::Rgb6& c = vga.dac[vga.attribute_palette[i]];
    colours[i] = {DacTo8Bit(c.r), DacTo8Bit(c.g), DacTo8Bit(c.b)};
  }
  return colours;
}

std::array<char32_t, 256> GlyphTable() {
  std::array<char32_t, 256> table;
  for (int code = 0; code < 256; ++code) table[code] = Cp437ToUnicode(static_cast<uint8_t>(code));
  table[0] = table[32] = table[255] = U' ';
  return table;
}

}  // namespace

void ReadFrameInputs(const platform::pc::Vga& vga, uint64_t frame, FrameInputs& inputs) {
  inputs.rows = vga.rows;
  inputs.char_height = vga.char_height;
  inputs.start = vga.StartAddress();
  inputs.preset_row_scan = vga.PresetRowScan();
  inputs.cursor = vga.CursorAddress();
  inputs.cursor_start = vga.crtc[platform::pc::kCrtcCursorStart];
  inputs.cursor_end = vga.crtc[platform::pc::kCrtcCursorEnd];
  inputs.blink_enabled = vga.blink_enabled;
  inputs.blink_on = AttributeBlinkOn(frame);
  for (int i = 0; i < 16; ++i) inputs.colours[i] = vga.dac[vga.attribute_palette[i]];
  // One more row than the page, for a preset row scan that rounds to the next row.
  const size_t bytes = static_cast<size_t>(vga.rows + 1) * platform::pc::kBytesPerRow;
  inputs.page.resize(bytes);
  const size_t from = static_cast<size_t>(inputs.start) * 2 % platform::pc::kTextMemoryBytes;
  const size_t first = std::min(bytes, platform::pc::kTextMemoryBytes - from);
  std::copy_n(vga.memory.begin() + static_cast<long>(from), first, inputs.page.begin());
  std::copy_n(vga.memory.begin(), bytes - first, inputs.page.begin() + static_cast<long>(first));
}

CellFrame CaptureFrame(const platform::pc::Vga& vga, uint64_t frame) {
  static const std::array<char32_t, 256> glyphs = GlyphTable();
  const std::array<Rgb, 16> colours = TextColours(vga);
  const int columns = platform::pc::kColumns;
  const int char_height = vga.char_height > 0 ? vga.char_height : 16;
  const int row_shift = vga.PresetRowScan() * 2 >= char_height ? 1 : 0;
  const int start = (vga.StartAddress() + row_shift * columns) % kCellsInMemory;
  const bool blink_off = vga.blink_enabled && !AttributeBlinkOn(frame);

  CellFrame out;
  out.rows = vga.rows;
  out.cells.resize(static_cast<size_t>(out.rows) * columns);
  for (int i = 0; i < out.rows * columns; ++i) {
    const int cell = (start + i) % kCellsInMemory;
    const uint8_t code = vga.memory[cell * 2];
    const uint8_t attr = vga.memory[cell * 2 + 1];
    Cell& c = out.cells[i];
    c.paper = colours[vga.blink_enabled ? (attr >> 4) & 7 : attr >> 4];
    c.glyph = blink_off && (attr & 0x80) ? U' ' : glyphs[code];
    c.ink = c.glyph == U' ' ? c.paper : colours[attr & 15];
  }

  const int offset = (vga.CursorAddress() - start + kCellsInMemory) % kCellsInMemory;
  out.cursor_shown = vga.CursorEnabled() && offset < out.rows * columns &&
                     vga.CursorStartLine() <= vga.CursorEndLine() && vga.CursorStartLine() < char_height;
  out.cursor_column = offset % columns;
  out.cursor_row = offset / columns;
  if (!out.cursor_shown) out.cursor_column = out.cursor_row = 0;
  return out;
}

}  // namespace frontends::terminal
