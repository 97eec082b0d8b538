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
  inputs.cursor_start = vga.crtc[platform::kCrtcCursorStart];
  inputs.cursor_end = vga.crtc[platform::kCrtcCursorEnd];
  inputs.blink_enabled = vga.blink_enabled;
  inputs.blink_on = AttributeBlinkOn(frame);
  inputs.colours = vga.frame_colours;
  // One more row than the page, for a preset row scan that rounds to the next row.
  const size_t bytes = static_cast<size_t>(vga.rows + 1) * platform::pc::kBytesPerRow;
  inputs.page.resize(bytes);
  const size_t from = static_cast<size_t>(inputs.start) * 2 % platform::pc::kTextMemoryBytes;
  const size_t first = std::min(bytes, platform::pc::kTextMemoryBytes - from);
  std::copy_n(vga.memory.begin() + static_cast<long>(from), first, inputs.page.begin());
  std::copy_n(vga.memory.begin(), bytes - first, inputs.page.begin() + static_cast<long>(first));
}

CellFrame CaptureFrame(const FrameInputs& in) {
  static const std::array<char32_t, 256> glyphs = GlyphTable();
  std::array<Rgb, 16> colours;
  for (int i = 0; i < 16; ++i) {
    const platform::pc::Rgb6& c = in.colours[i];
    colours[i] = {DacTo8Bit(c.r), DacTo8Bit(c.g), DacTo8Bit(c.b)};
  }
  const int columns = platform::pc::kColumns;
  const int char_height = in.char_height > 0 ? in.char_height : 16;
  const int row_shift = in.preset_row_scan * 2 >= char_height ? 1 : 0;
  const bool blink_off = in.blink_enabled && !in.blink_on;

  CellFrame out;
  out.rows = in.rows;
  out.cells.resize(static_cast<size_t>(out.rows) * columns);
  const uint8_t* cell = in.page.data() + row_shift * platform::pc::kBytesPerRow;
  for (Cell& c : out.cells) {
    const uint8_t code = cell[0];
    const uint8_t attr = cell[1];
    cell += 2;
    c.paper = colours[in.blink_enabled ? (attr >> 4) & 7 : attr >> 4];
    c.glyph = blink_off && (attr & 0x80) ? U' ' : glyphs[code];
    c.ink = c.glyph == U' ' ? c.paper : colours[attr & 15];
  }

  const int start = (in.start + row_shift * columns) % kCellsInMemory;
  const int offset = (in.cursor - start + kCellsInMemory) % kCellsInMemory;
  const int cursor_first = in.cursor_start & 0x1F, cursor_last = in.cursor_end & 0x1F;
  out.cursor_shown = (in.cursor_start & 0x20) == 0 && offset < out.rows * columns && cursor_first <= cursor_last &&
                     cursor_first < char_height;
  out.cursor_column = out.cursor_shown ? offset % columns : 0;
  out.cursor_row = out.cursor_shown ? offset / columns : 0;
  return out;
}

CellFrame CaptureFrame(const platform::pc::Vga& vga, uint64_t frame) {
  FrameInputs inputs;
  ReadFrameInputs(vga, frame, inputs);
  return CaptureFrame(inputs);
}

}  // namespace frontends::terminal
