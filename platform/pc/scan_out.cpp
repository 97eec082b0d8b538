#include "platform/pc/scan_out.h"

#include <algorithm>

namespace platform::pc {

namespace {
constexpr int kCellsInMemory = static_cast<int>(kTextMemoryBytes / 2);
}  // namespace

int DisplayedFrame::CursorOffset() const {
  const int offset = (cursor - start + kCellsInMemory) % kCellsInMemory;
  return offset < cell_count() ? offset : -1;
}

void ScanOut(const Vga& vga, uint64_t frame, FrameColours colours, DisplayedFrame& out) {
  out.start = vga.StartAddress();
  out.preset_row_scan = vga.PresetRowScan();
  out.rows = vga.rows;
  out.char_height = std::max(1, vga.char_height);
  out.blink_enabled = vga.blink_enabled;
  out.cursor_enabled = vga.CursorEnabled();
  out.cursor = static_cast<uint16_t>(vga.CursorAddress() % kCellsInMemory);
  out.cursor_first = vga.CursorStartLine();
  out.cursor_last = vga.CursorEndLine();
  out.colours = colours == FrameColours::kLatched ? vga.frame_colours : vga.CurrentTextColours();

  // The rows the 400 scan lines touch, the preset row scan bringing in part of one more.
  const int touched = (kScanLinesShown - 1 + out.preset_row_scan) / out.char_height + 1;
  const int count = std::min(std::max(touched, out.rows) * kColumns, kCellsInMemory);
  out.cells.resize(static_cast<size_t>(count) * 2);
  const size_t from = static_cast<size_t>(out.start) * 2;
  const size_t first = std::min(out.cells.size(), kTextMemoryBytes - from);
  std::copy_n(vga.memory.begin() + static_cast<long>(from), first, out.cells.begin());
  std::copy_n(vga.memory.begin(), out.cells.size() - first, out.cells.begin() + static_cast<long>(first));

  bool blinking = false;
  for (size_t i = 1; i < out.cells.size() && !blinking; i += 2) blinking = (out.cells[i] & 0x80) != 0;
  out.attribute_blink_off = out.blink_enabled && blinking && (frame / kAttributeBlinkHalfFrames) % 2 == 1;
  out.cursor_blink_off = out.cursor_enabled && out.CursorOffset() >= 0 && (frame / kCursorBlinkHalfFrames) % 2 == 1;
}

DisplayedFrame ScanOut(const Vga& vga, uint64_t frame, FrameColours colours) {
  DisplayedFrame out;
  ScanOut(vga, frame, colours, out);
  return out;
}

}  // namespace platform::pc
