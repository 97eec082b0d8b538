#include "platform/pc/scan_out.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace platform::pc {

namespace {
constexpr int kCellsInMemory = static_cast<int>(kTextMemoryBytes / 2);

// Whether any attribute of (character, attribute) pairs has its blink bit, bit 7: four cells
// at a time, as a little-endian word has the attributes in its odd bytes. The cells in view
// are whole rows, or all of text memory.
bool AnyAttributeBlinks(const std::vector<uint8_t>& cells) {
  static_assert(std::endian::native == std::endian::little);
  static_assert(kColumns * 2 % 8 == 0 && kTextMemoryBytes % 8 == 0);
  constexpr uint64_t kBlinkBits = 0x8000800080008000;
  for (size_t i = 0; i < cells.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, cells.data() + i, 8);
    if (word & kBlinkBits) return true;
  }
  return false;
}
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

  // Whether anything in view blinks matters only in the off half of the blink period.
  out.attribute_blink_off = out.blink_enabled && (frame / kAttributeBlinkHalfFrames) % 2 == 1 &&
                            AnyAttributeBlinks(out.cells);
  out.cursor_blink_off = out.cursor_enabled && out.CursorOffset() >= 0 && (frame / kCursorBlinkHalfFrames) % 2 == 1;
}

DisplayedFrame ScanOut(const Vga& vga, uint64_t frame, FrameColours colours) {
  DisplayedFrame out;
  ScanOut(vga, frame, colours, out);
  return out;
}

}  // namespace platform::pc
