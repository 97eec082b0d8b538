// One displayed frame: what the card puts on the screen in one frame, read from its memory
// and registers. Every front-end and recorder draws from this value, and "did the picture
// change" is one comparison of two of them.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/pc/vga.h"

namespace platform::pc {

// The attribute blink runs at the frame rate / 32 and the cursor's at / 16, both half on.
constexpr uint64_t kAttributeBlinkHalfFrames = 16;
constexpr uint64_t kCursorBlinkHalfFrames = 8;
// The scan lines of the picture: the active display of the 400-line modes.
constexpr int kScanLinesShown = kVerticalBlankStartLine;

struct DisplayedFrame {
  // (character, attribute) of every row in view from the display start, wrapped at the end of
  // text memory: the rows the 400 scan lines touch with the preset row scan, and at least the
  // mode's rows.
  std::vector<uint8_t> cells;
  TextColours colours{};
  uint16_t start = 0;  // display start, in cells
  uint8_t preset_row_scan = 0;
  int rows = 25;              // the mode's text rows: 25, or 28 in the 80x28 mode
  int char_height = 16;       // scan lines a row, at least 1
  bool blink_enabled = true;  // bit 7 of an attribute blinks; else it makes the background bright
  bool cursor_enabled = false;
  uint16_t cursor = 0;                    // the cursor's cell in text memory
  int cursor_first = 0, cursor_last = 0;  // its first and last scan line in the row
  // The blink phases, each true in its off half only while something in view blinks with it,
  // so that two frames that look the same are equal.
  bool attribute_blink_off = false, cursor_blink_off = false;

  // The cell `index` cells after the display start.
  const uint8_t* cell(int index) const { return cells.data() + static_cast<size_t>(index) * 2; }
  int cell_count() const { return static_cast<int>(cells.size() / 2); }
  // Cells from the display start to the cursor, or -1 when the cursor is not in view.
  int CursorOffset() const;
  bool operator==(const DisplayedFrame&) const = default;
};

// Which colours a frame is read with: those latched when its retrace began, which the screen
// shows for the frame, or the DAC as it is at this moment (a snapshot between two frames).
enum class FrameColours { kLatched, kCurrent };

// The frame of `vga` at retrace count `frame`, into `out` (its buffer is reused).
void ScanOut(const Vga& vga, uint64_t frame, FrameColours colours, DisplayedFrame& out);
DisplayedFrame ScanOut(const Vga& vga, uint64_t frame, FrameColours colours);

}  // namespace platform::pc
